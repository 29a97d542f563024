"""Java programs and launcher copies for the launch-settings tests."""
from conftest import java_tool, run

PROGRAMS = {
    "s/Echo.java": """package s;
public class Echo {
    public static void main(String[] a) {
        System.out.println("command=" + System.getProperty("sun.java.command"));
        for (String s : a) System.out.println("[" + s + "]");
    }
}
""",
    "s/Exit.java": """package s;
public class Exit { public static void main(String[] a) { System.exit(Integer.parseInt(a[0])); } }
""",
    "s/Throws.java": """package s;
public class Throws { public static void main(String[] a) { throw new IllegalStateException("boom"); } }
""",
    "s/Wait.java": """package s;
import java.nio.file.*;
public class Wait {
    public static void main(String[] a) throws Exception {
        System.out.println("waiting");
        System.out.flush();
        Path flag = Paths.get(a[0]);
        for (int i = 0; i < 3000 && !Files.exists(flag); i++) Thread.sleep(20);
    }
}
""",
    "s/Home.java": """package s;
import java.io.File;
public class Home {
    public static void main(String[] a) throws Exception {
        File jar = new File(Home.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        System.out.println("home=" + jar.getParent());
        System.out.println(dep.Helper.greeting());
    }
}
""",
}

HELPER = {
    "dep/Helper.java": """package dep;
public class Helper { public static String greeting() { return "helper from dep.jar"; } }
""",
}


def compile_jar(tmp_path, sources, jar, class_path_of_manifest=None, compile_class_path=None):
    """Compiles {relative path: source} into jar, with a manifest Class-Path when given."""
    src = tmp_path / f"src-{jar.name}"
    classes = tmp_path / f"classes-{jar.name}"
    for rel, text in sources.items():
        (src / rel).parent.mkdir(parents=True, exist_ok=True)
        (src / rel).write_text(text)
    classes.mkdir(parents=True)
    javac = [java_tool("javac"), "--release", "17", "-d", classes]
    if compile_class_path:
        javac += ["-cp", compile_class_path]
    result = run([*javac, *[str(p) for p in src.rglob("*.java")]])
    assert result.returncode == 0, result
    jar.parent.mkdir(parents=True, exist_ok=True)
    args = ["cf", jar]
    if class_path_of_manifest:
        manifest = tmp_path / f"manifest-{jar.name}"
        manifest.write_text(f"Class-Path: {class_path_of_manifest}\n")
        args = ["cfm", jar, manifest]
    result = run([java_tool("jar"), *args, "-C", classes, "."])
    assert result.returncode == 0, result
    return jar


def programs_with_helper(tmp_path, folder, class_path_of_manifest="dep.jar"):
    """folder/dep.jar and folder/app.jar, whose manifest names dep.jar beside it."""
    helper = compile_jar(tmp_path, HELPER, folder / "dep.jar")
    return compile_jar(tmp_path, PROGRAMS, folder / "app.jar", class_path_of_manifest, helper)
