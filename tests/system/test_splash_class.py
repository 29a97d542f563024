"""wendmoor.Splash on Linux with the machine's real JDKs: a launcher packed with a splash picture
defines the class (its close does nothing there, since the Linux launcher shows no picture), so
that one application jar calls it by reflection on every system; without a picture the class
does not exist."""
import os

import pytest

from conftest import LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, pack, private_runtime, run
from splash_support import png

JDKS = jdk_homes()
TESTED_JDKS = JDKS[:1] + (JDKS[-1:] if len(JDKS) > 1 else [])

# Calls close from the main class's static initialiser, from main (twice) and from a thread of
# its own, as an application that knows nothing of the launcher at compile time does.
CLOSER = """
package s;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

public class Close {
    static final String FROM_STATIC = close();

    static String close() {
        try {
            Method close = Class.forName("wendmoor.Splash").getMethod("close");
            close.invoke(null);
            return "closed";
        } catch (ClassNotFoundException e) {
            return "ClassNotFoundException: " + e.getMessage();
        } catch (ReflectiveOperationException e) {
            return e.toString();
        }
    }

    public static void main(String[] args) throws Exception {
        System.out.println("static " + FROM_STATIC);
        System.out.println("main " + close() + " " + close());
        String[] fromThread = new String[1];
        Thread thread = new Thread(() -> fromThread[0] = close());
        thread.start();
        thread.join();
        System.out.println("thread " + fromThread[0]);
        System.out.println("property " + System.getProperty("wendmoor.splash"));
        try {
            Class<?> splash = Class.forName("wendmoor.Splash");
            Method close = splash.getMethod("close");
            System.out.println("loader " + (splash.getClassLoader() == ClassLoader.getSystemClassLoader()));
            System.out.println("declared " + Modifier.toString(splash.getModifiers()) + " class, "
                               + Modifier.toString(close.getModifiers()) + " void close()");
        } catch (ClassNotFoundException e) {
            System.out.println("loader none");
        }
    }
}
"""


@pytest.fixture(scope="module")
def closer_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("splash-class"), {"s/Close.java": CLOSER},
                     "closer.jar", release="11")


def packed(tmp_path, jdk, jar, *options):
    folder = tmp_path / "app"
    (folder / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk), folder / "jre")
    launcher = folder / "bin" / "app"
    pack(LINUX_LAUNCHER, launcher, "--main-class", "s.Close", "--jar", jar, *options)
    return launcher


def launch(tmp_path, launcher):
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir(exist_ok=True)
    return run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot, TRACE=""))


def program_lines(result):
    """What the program printed: the lines after the launcher's banner and notices."""
    lines = result.stdout.splitlines()
    return lines[next(i for i, line in enumerate(lines) if line.startswith("static ")):]


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
def test_with_a_picture_the_application_closes_it_by_reflection(tmp_path, closer_jar, jdk):
    picture = tmp_path / "logo.png"
    picture.write_bytes(png(16, 16))
    result = launch(tmp_path, packed(tmp_path, jdk, closer_jar, "--splash", picture))
    assert result.returncode == 0, result
    assert program_lines(result) == [
        "static closed",
        "main closed closed",
        "thread closed",
        "property null",  # no picture is shown on Linux
        "loader true",
        "declared public final class, public static native void close()",
    ], result
    assert "[app]: Defined wendmoor.Splash" in result.stderr.splitlines(), result.stderr


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
def test_without_a_picture_there_is_no_class(tmp_path, closer_jar, jdk):
    result = launch(tmp_path, packed(tmp_path, jdk, closer_jar))
    assert result.returncode == 0, result
    missing = "ClassNotFoundException: wendmoor.Splash"
    assert program_lines(result) == [
        f"static {missing}", f"main {missing} {missing}", f"thread {missing}", "property null",
        "loader none",
    ], result
    assert "wendmoor.Splash" not in result.stderr, result.stderr
