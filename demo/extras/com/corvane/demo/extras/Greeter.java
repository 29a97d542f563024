package com.corvane.demo.extras;

/** Lives in a second jar that the launcher puts on the class path from its CLASS-PATH resource. */
public final class Greeter {
    private Greeter() {}

    public static String greet(String title) {
        return "Hello from " + title + "!";
    }
}
