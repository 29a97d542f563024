package com.corvane.demo;

import com.corvane.demo.extras.Greeter;

/** The demo application: shows what reached it through the launcher, then exits with a status. */
public final class Demo {
    private Demo() {}

    public static void main(String[] args) {
        String title = System.getProperty("demo.title", "(no title)");
        System.out.println(Greeter.greet(title));
        System.out.println("Java " + System.getProperty("java.version") + " from "
                + System.getProperty("java.home"));
        System.out.println("Class path: " + System.getProperty("java.class.path"));
        System.out.println("Arguments (" + args.length + "):");
        for (int i = 0; i < args.length; i++) {
            System.out.println("  [" + i + "] " + args[i]);
        }
        int status = args.length > 0 && args[0].startsWith("--exit=")
                ? Integer.parseInt(args[0].substring("--exit=".length()))
                : 0;
        System.out.println("Exiting with status " + status);
        System.exit(status);
    }
}
