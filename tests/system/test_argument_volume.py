"""Argument lists far beyond what fits beside the VM on the process's first thread: the VM runs
on a thread of its own with a stack of its own size, so 8,000 arguments of 120 bytes and 200,000
one-letter ones reach main whole, on Linux with the real JDK."""
import pytest

from conftest import build_jar, clean_env, jdk_homes, run
from launch_support import make_private_jre_app

COUNT = {
    "t/Count.java": """package t;
public class Count {
    public static void main(String[] a) {
        long bytes = 0;
        for (String s : a) bytes += s.length();
        System.out.println("count=" + a.length + " bytes=" + bytes
            + " last=" + (a.length > 0 ? a[a.length - 1] : ""));
    }
}
""",
}


@pytest.fixture(scope="module")
def count_app(tmp_path_factory):
    folder = tmp_path_factory.mktemp("count")
    jar = build_jar(folder, COUNT, "count.jar")
    return make_private_jre_app(folder, jdk_homes()[0], pack_options=["--main-class", "t.Count"],
                                jar=jar)


@pytest.mark.parametrize("count,size,vm_options,stack", [
    (8000, 120, [], 8 << 20),
    (200000, 1, [], 8 << 20),
    (8000, 120, ["-Xss2m"], 2 << 20),  # the stack size given for the launching thread is taken
])
def test_many_arguments_reach_main(tmp_path, count_app, count, size, vm_options, stack):
    words = [f"{i:0{size}d}"[-size:] for i in range(count)]
    env = clean_env(WENDMOOR_SYSROOT=tmp_path, TRACE="1", _JAVA_LAUNCHER_DEBUG="1")
    result = run([count_app, *vm_options, *words], env=env, cwd=tmp_path, timeout=300)
    assert result.returncode == 0, result
    assert f"Launch thread stack {stack} bytes\n" in result.stderr
    assert f"count={count} bytes={count * size} last={words[-1]}\n" in result.stdout, result
    assert not list(tmp_path.glob("hs_err_pid*.log"))
