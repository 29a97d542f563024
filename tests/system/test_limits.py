"""Fixed buffers of the launcher at their edges, through the real launcher and the real JDK: each
limit either works or fails with its message, never overruns (the sanitizer build runs these too)."""
import os

import pytest

from conftest import (LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, pack, private_runtime,
                      run)
from launch_support import WHERE_PROGRAM
from probe_support import ProbeRunner, probe_path


@pytest.fixture(scope="module")
def where_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("where"), WHERE_PROGRAM, "where.jar")


def app_with_path_length(tmp_path, jar, length):
    """<dir>/bin/App whose full path is length characters, with <dir>/jre beside it."""
    base = str(tmp_path / "p")
    suffix = "/bin/App"
    filler = length - len(base) - len(suffix)
    assert filler > 2
    # Folder names stay below the 255-byte limit of one name.
    parts = [("d" * 200)] * ((filler - 1) // 201)
    rest = filler - 201 * len(parts) - 1
    app_dir = os.path.join(base, *parts, "e" * rest) if rest > 0 else os.path.join(base, *parts)
    launcher = app_dir + suffix
    assert len(launcher) == length, len(launcher)
    os.makedirs(app_dir + "/bin")
    os.symlink(private_runtime(jdk_homes()[0]), app_dir + "/jre")
    pack(LINUX_LAUNCHER, launcher, "--main-class", "t.Where", "--jar", jar,
         "--vm-options", "-Dapp.home=#", "--class-path", "#extra.jar")
    return app_dir, launcher


@pytest.mark.parametrize("length", [259, 260, 1100])
def test_executable_path_at_its_259_characters(tmp_path, sysroot, where_jar, length):
    app_dir, launcher = app_with_path_length(tmp_path, where_jar, length)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    if length > 1023:
        # The runtime beside it cannot be named in the 1024-byte JRE path either.
        assert result.returncode == 2, result
        assert "Error: could not find java.dll\n" in result.stderr + result.stdout
        return
    assert result.returncode == 0, result
    if length <= 259:
        assert f"app.home={app_dir}/bin/\n" in result.stdout
        assert f"{app_dir}/bin/extra.jar" in result.stdout
    else:
        # The folder cannot be read whole: "#" is never resolved against anything else.
        assert "VM-Options not used: the executable's folder is unknown\n" in result.stderr
        assert "Class-Path entry #extra.jar left out: the executable's folder is unknown\n" \
            in result.stderr
        assert "app.home=null\n" in result.stdout
        assert "extra.jar" not in result.stdout


@pytest.mark.parametrize("size, used", [(1023, True), (1024, False)])
def test_vm_options_text_at_1023_bytes(tmp_path, sysroot, where_jar, size, used):
    app_dir = tmp_path / "app"
    (app_dir / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk_homes()[0]), app_dir / "jre")
    option = "-Dapp.home=x"
    text = option + " " * (size - len(option))
    # Through --resource: the packer itself refuses a text the launcher would not take.
    options_file = tmp_path / "vm-options.txt"
    options_file.write_text(text)
    launcher = pack(LINUX_LAUNCHER, app_dir / "bin" / "App", "--main-class", "t.Where",
                    "--jar", where_jar, "--resource", f"VM-OPTIONS={options_file}")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert result.returncode == 0, result
    if used:
        assert "app.home=x\n" in result.stdout
    else:
        assert f"VM-Options too long ({size})\n" in result.stderr
        assert "app.home=null\n" in result.stdout


def test_class_path_resource_beyond_every_fixed_buffer(tmp_path, sysroot, where_jar):
    """The class path grows as needed: 40 entries of 250 characters all reach the VM."""
    app_dir = tmp_path / "app"
    (app_dir / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk_homes()[0]), app_dir / "jre")
    entries = [f"/nowhere/{i:03d}/" + "c" * 236 + ".jar" for i in range(40)]
    launcher = pack(LINUX_LAUNCHER, app_dir / "bin" / "App", "--main-class", "t.Where",
                    "--jar", where_jar, "--class-path", ":".join(entries))
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert result.returncode == 0, result
    (line,) = [l for l in result.stdout.splitlines() if l.startswith("class.path=")]
    assert all(entry in line.split(":") for entry in entries)


# From 260 UTF-16 units a full path goes to the Windows file calls in the "\\?\" form, which
# they take beyond MAX_PATH; a shorter one as it is.
@pytest.mark.parametrize("prefix, length, expected_prefix", [
    ("C:\\", 259, ""),
    ("C:\\", 260, "\\\\?\\"),
    ("\\\\server\\share\\", 259, ""),
    ("\\\\server\\share\\", 260, "\\\\?\\UNC\\"),
], ids=["drive-259", "drive-260", "network-259", "network-260"])
def test_wine_file_calls_get_the_long_form_from_260_units(request, prefix, length,
                                                          expected_prefix):
    probe = ProbeRunner("win64", request)
    path = prefix + "d" * 200 + "\\" + "f" * (length - len(prefix) - 201)
    assert len(path) == length
    result, _ = probe.run(probe_path("win64"), "file-call-path", path)
    assert result.returncode == 0, result
    expected = expected_prefix + (path[2:] if expected_prefix.endswith("UNC\\") else path)
    assert result.stdout == f"file-call-path {expected}\n", result
