"""Launcher copies with a private Java runtime for the launch tests on Linux."""
import os
from pathlib import Path

from conftest import LINUX_LAUNCHER, build_jar, pack, private_runtime

# Test programs of ours, one main class per behaviour.
TEST_PROGRAMS = {
    "t/Returns.java": """package t;
public class Returns { public static void main(String[] a) { System.out.println("main returned normally"); } }
""",
    "t/Exits.java": """package t;
public class Exits { public static void main(String[] a) { System.exit(Integer.parseInt(a[0])); } }
""",
    "t/Throws.java": """package t;
public class Throws { public static void main(String[] a) { throw new IllegalStateException("boom"); } }
""",
    "t/Handled.java": """package t;
public class Handled {
    public static void main(String[] a) {
        Thread.setDefaultUncaughtExceptionHandler(
            (t, e) -> System.out.println("handled on " + t.getName() + ": " + e));
        throw new IllegalStateException("boom");
    }
}
""",
    "t/NoMain.java": """package t;
public class NoMain { public static void notMain(String[] a) { } }
""",
    "t/PrintArgs.java": """package t;
public class PrintArgs {
    public static void main(String[] a) {
        System.out.println("count=" + a.length);
        for (int i = 0; i < a.length; i++) {
            StringBuilder points = new StringBuilder();
            a[i].codePoints().forEach(c -> points.append(String.format("U+%04X ", c)));
            System.out.println("arg[" + i + "]=" + points.toString().trim());
        }
    }
}
""",
}


# Where the application finds itself: the folder given with "#", its class path, and whether a
# resource planted in the current folder's " " folder is visible to it.
WHERE_PROGRAM = {
    "t/Where.java": """package t;
public class Where {
    public static void main(String[] a) {
        System.out.println("app.home=" + System.getProperty("app.home"));
        System.out.println("class.path=" + System.getProperty("java.class.path"));
        System.out.println("planted=" + ClassLoader.getSystemResource("planted.txt"));
    }
}
""",
}


def code_points(text):
    return " ".join(f"U+{ord(c):04X}" for c in text)


def make_private_jre_app(tmp_path, jdk_home, name="app", pack_options=(), jar=None):
    """<dir>/bin/<name> (a packed launcher copy) with <dir>/jre linked to a JDK."""
    app_dir = tmp_path / name
    (app_dir / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk_home), app_dir / "jre")
    launcher = app_dir / "bin" / name
    options = list(pack_options)
    if jar is not None:
        options += ["--jar", jar]
    pack(LINUX_LAUNCHER, launcher, *options)
    return launcher


def programs_jar(tmp_path):
    return build_jar(tmp_path, TEST_PROGRAMS, "programs.jar")
