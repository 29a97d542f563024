"""The update check before the VM starts: the stand-in client at its fixed place records how it
was started and answers with the exit code the test chooses (3: an update is needed)."""
import errno
import shutil
import signal
import subprocess

import pytest

from conftest import WIN32_LAUNCHER, WIN64_LAUNCHER, Result, pack, run
from instance_support import (install_linux_update_client, install_wine_update_client,
                              linux_env, linux_single_app, make_sysroot, read_client_record,
                              read_records, remove_wine_update_client, single_app_jar,
                              update_client_build, wait_for)
from stubjvm_support import events, install_private_jre, make_stub_jar, read_stub_log, stub_jvm_dll

UPDATE_PATH = "/srv/updates/app"


@pytest.fixture(scope="module")
def jar(tmp_path_factory):
    return single_app_jar(tmp_path_factory.mktemp("update-jar"))


@pytest.fixture
def linux_case(tmp_path, jar):
    """Runs a packed launcher of t.Plain (which records its main) with the client installed."""
    sysroot = make_sysroot(tmp_path / "sysroot")
    client = install_linux_update_client(sysroot)
    record = tmp_path / "main.txt"
    client_record = tmp_path / "client.txt"

    def launch(*args, update_path=UPDATE_PATH, output_file=None, folder=None, pack_options=(),
               launcher_env=None, preexec_fn=None, **client_env):
        launcher = linux_single_app(folder or tmp_path, jar, main_class="t.Plain", name="demo",
                                    update_path=update_path, pack_options=pack_options)
        env = linux_env(sysroot, record, WENDMOOR_TEST_CLIENT_RECORD=client_record,
                        **{f"WENDMOOR_TEST_CLIENT_{k}": v for k, v in client_env.items()},
                        **(launcher_env or {}))
        if output_file is not None:
            with open(output_file, "wb") as out:
                return subprocess.run([launcher, *args], env=env, stdout=out,
                                      stderr=subprocess.STDOUT, timeout=120).returncode
        if preexec_fn is not None:
            result = Result(subprocess.run([launcher, *args], env=env, preexec_fn=preexec_fn,
                                           capture_output=True, timeout=120))
        else:
            result = run([launcher, *args], env=env)
        result.launcher = launcher
        return result

    launch.client = client
    launch.record = record
    launch.client_record = client_record
    return launch


def words(line):
    return line.split("\t")


def test_check_then_apply_lines_and_hand_over(linux_case):
    result = linux_case("-Xmx64m", "a.txt", "-x", EXIT=3)
    assert result.returncode == 0, result
    assert result.stdout.endswith(
        "Update Check\nNeeds update\n"
        "Did Update, exiting this process. Update Client will launch again!\n"), result
    # No VM was created: the application's main never ran.
    assert read_records(linux_case.record) == []
    directory = str(result.launcher.parent) + "/"
    check, apply = read_client_record(linux_case.client_record)
    client = str(linux_case.client)
    assert words(check) == [client, "demo", UPDATE_PATH, directory, "-check"]
    # The VM option is the launcher's; only the application's arguments go to the client.
    assert words(apply) == [client, "demo", UPDATE_PATH, directory, directory + "/demo",
                            "a.txt", "-x"]


def test_failed_apply_start_runs_the_application(linux_case):
    result = linux_case("a", EXIT=3, VANISH=1)
    assert result.returncode == 0, result
    assert "Update Check\nNeeds update\n" in result.stdout
    assert "No Update Needed\n" not in result.stdout
    assert "Did Update" not in result.stdout
    assert read_records(linux_case.record) == [("main", ["a"])]
    assert len(read_client_record(linux_case.client_record)) == 1


@pytest.mark.parametrize("code", [0, 1, 2, 4, 255])
def test_other_exit_codes_mean_no_update(linux_case, code):
    result = linux_case("a", EXIT=code)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout
    assert "Needs update" not in result.stdout
    assert read_records(linux_case.record) == [("main", ["a"])]
    assert len(read_client_record(linux_case.client_record)) == 1


@pytest.mark.parametrize("signal_name", ["QUIT", "KILL"])
def test_client_ended_by_a_signal_means_no_update(linux_case, signal_name):
    """SIGQUIT is number 3, the update answer: a client that a signal ends gave no answer."""
    linux_case.client.write_text(f"#!/bin/sh\nulimit -c 0\nkill -{signal_name} $$\n")
    result = linux_case("a")
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert read_records(linux_case.record) == [("main", ["a"])]


def ignore_child_signal():
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)


# With SIGCHLD ignored (inherited from the parent) the system reaps the client at once, and the
# launcher cannot read its answer. A quiet launch keeps the update lines to the trace.
@pytest.mark.parametrize("quiet, trace", [(False, False), (True, False), (True, True)])
def test_client_whose_answer_cannot_be_read_means_no_update(linux_case, quiet, trace):
    result = linux_case("a", EXIT=3, pack_options=("--quiet",) if quiet else (),
                        launcher_env={"TRACE": "1"} if trace else None,
                        preexec_fn=ignore_child_signal)
    assert result.returncode == 0, result
    assert read_records(linux_case.record) == [("main", ["a"])]
    assert len(read_client_record(linux_case.client_record)) == 1
    lines = ["Update Check", f"Cannot determine exit code: {errno.ECHILD}", "No Update Needed"]
    if not quiet:
        assert "".join(f"{line}\n" for line in lines) in result.stdout, result
    elif not trace:
        assert (result.stdout, result.stderr) == ("", ""), result
    else:
        assert result.stdout == "", result
        traced = [line.split("]: ", 1)[-1] for line in result.stderr.splitlines()]
        assert all(line in traced for line in lines), result


def test_check_waits_for_the_client(linux_case):
    result = linux_case(SLEEP_MS=700, SAY="client says goodbye")
    assert "Update Check\nclient says goodbye\nNo Update Needed\n" in result.stdout, result


def test_apply_start_does_not_wait_for_the_client(linux_case, tmp_path):
    done = tmp_path / "done.txt"
    out = tmp_path / "out.txt"
    # Standard output goes to a file: the client shares it, so a pipe would stay open after the
    # launcher has ended.
    code = linux_case(EXIT=3, APPLY_SLEEP_MS=4000, DONE=done, output_file=out)
    assert code == 0, out.read_text()
    assert "Did Update" in out.read_text()
    # The check start has finished; the apply start still sleeps.
    assert done.read_text() == "done\n"
    wait_for(lambda: done.read_text() == "done\ndone\n", timeout=30, what="the apply start")


@pytest.mark.parametrize("length, started", [(1023, True), (1024, False)])
def test_update_path_limit(linux_case, length, started):
    update_path = "/" + "u" * (length - 1)
    result = linux_case(update_path=update_path, EXIT=0)
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    record = read_client_record(linux_case.client_record)
    if started:
        directory = str(linux_case.client_record.parent / "demo" / "bin") + "/"
        formatted = " ".join([str(linux_case.client), "demo", update_path, directory])
        assert " ".join(words(record[0])) == formatted[:1023] + " -check"
    else:
        assert record == []
    assert read_records(linux_case.record) == [("main", [])]


@pytest.mark.parametrize("update_path", ["", " \t "])
def test_empty_update_path_starts_no_client(linux_case, update_path):
    """The client would take the program's folder for the update path and "-check" for the
    folder."""
    result = linux_case("a", update_path=update_path, EXIT=3)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert read_client_record(linux_case.client_record) == []
    assert read_records(linux_case.record) == [("main", ["a"])]


def test_launcher_whose_own_path_is_unknown_starts_no_client(linux_case, tmp_path):
    """The launcher cannot read a path of 260 bytes or more as its own: the client would be told
    neither the program's name nor its folder, and would be asked to start "/" again."""
    folder = tmp_path / ("d" * 200) / ("e" * 60)
    folder.mkdir(parents=True)
    assert len(str(folder / "demo" / "bin" / "demo")) >= 260
    result = linux_case("a", EXIT=3, folder=folder)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert read_client_record(linux_case.client_record) == []
    assert read_records(linux_case.record) == [("main", ["a"])]


def test_no_client_installed(linux_case):
    linux_case.client.unlink()
    result = linux_case("a", EXIT=3)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout
    assert read_records(linux_case.record) == [("main", ["a"])]


# ---------------------------------------------------------------------------------------------
# Windows builds under Wine with the stand-in VM; the application lies at C:\Apps\Demo\demo.exe
# as in the documented example.

WINE_BUILDS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER}
CLIENT = r"c:\Program Files (x86)\Larkspire\Larkrun_d.exe"
EXAMPLE_UPDATE_PATH = r"D:\Updates\demo"


@pytest.fixture
def wine_case(request, tmp_path):
    """Runs C:\\Apps\\Demo\\demo.exe (a launcher of the given build over the stand-in VM) with the
    stand-in client installed; removes both afterwards, since the prefix is shared."""
    wine = None

    def launch(target, *args, update_path=EXAMPLE_UPDATE_PATH, install=True, **client_env):
        nonlocal wine
        if not stub_jvm_dll(target).exists() or not WINE_BUILDS[target].exists():
            pytest.skip(f"the {target} launcher or its stand-in Java VM is not built")
        if not update_client_build("win64").exists():
            pytest.skip("the stand-in update client is not built for win64")
        wine = request.getfixturevalue("wine")
        app = wine.drive_c / "Apps" / "Demo"
        app.mkdir(parents=True)
        install_private_jre(app.parent, target)  # the private JRE lies beside the program's folder
        jar = make_stub_jar(tmp_path / "demo.jar", {"com/example/Main": "print-args"})
        text = tmp_path / "update-path.txt"
        text.write_bytes(update_path.encode())
        pack(WINE_BUILDS[target], app / "demo.exe", "--main-class", "com.example.Main",
             "--jar", jar, "--resource", f"UPDATE-PATH={text}")
        if install:
            install_wine_update_client(wine)
        client_env = {f"WENDMOOR_TEST_CLIENT_{k}": v for k, v in client_env.items()}
        env = wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(launch.log),
                       WENDMOOR_TEST_CLIENT_RECORD=wine.windows_path(launch.client_record),
                       **client_env)
        return wine.run(r"C:\Apps\Demo\demo.exe", *args, env=env)

    launch.log = tmp_path / "stub.log"
    launch.client_record = tmp_path / "client.txt"
    yield launch
    if wine is not None:
        wine.wait_idle()
        shutil.rmtree(wine.drive_c / "Apps", ignore_errors=True)
        remove_wine_update_client(wine)


@pytest.mark.parametrize("target", ["win64", "win32"])
def test_wine_example_lines_and_hand_over(wine_case, target):
    result = wine_case(target, "-Xmx64m", "a.txt", "-x", EXIT=3)
    assert result.returncode == 0, result
    assert result.stdout.endswith(
        "Update Check\nNeeds update\n"
        "Did Update, exiting this process. Update Client will launch again!\n"), result
    assert events(read_stub_log(wine_case.log), "create") == []
    assert read_client_record(wine_case.client_record) == [
        CLIENT + r" demo D:\Updates\demo C:\Apps\Demo\ -check",
        CLIENT + r" demo D:\Updates\demo C:\Apps\Demo\ C:\Apps\Demo\\demo a.txt -x",
    ]


def test_wine_failed_apply_start_runs_the_application(wine_case):
    result = wine_case("win64", "a", EXIT=3, VANISH=1)
    assert result.returncode == 0, result
    assert "Update Check\nNeeds update\n" in result.stdout
    assert "No Update Needed\n" not in result.stdout and "Did Update" not in result.stdout
    assert [e["args"] for e in events(read_stub_log(wine_case.log), "main-args")] == [["a"]]


@pytest.mark.parametrize("target, code", [("win64", 0), ("win32", 4), ("win64", -1)])
def test_wine_other_exit_codes_mean_no_update(wine_case, target, code):
    result = wine_case(target, "a", EXIT=code)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert [e["args"] for e in events(read_stub_log(wine_case.log), "main-args")] == [["a"]]


@pytest.mark.parametrize("length, started", [(1023, True), (1024, False)])
def test_wine_update_path_limit(wine_case, length, started):
    update_path = "D:\\" + "u" * (length - 3)
    result = wine_case("win64", update_path=update_path)
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    record = read_client_record(wine_case.client_record)
    if started:
        formatted = " ".join([CLIENT, "demo", update_path, "C:\\Apps\\Demo\\"])
        assert record == [formatted[:1023] + " -check"]
    else:
        assert record == []
    assert events(read_stub_log(wine_case.log), "main-args")


@pytest.mark.parametrize("target, update_path", [("win64", ""), ("win32", " ")])
def test_wine_empty_update_path_starts_no_client(wine_case, target, update_path):
    result = wine_case(target, "a", update_path=update_path, EXIT=3)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert read_client_record(wine_case.client_record) == []
    assert [e["args"] for e in events(read_stub_log(wine_case.log), "main-args")] == [["a"]]


def test_wine_no_client_installed(wine_case):
    result = wine_case("win64", "a", install=False, EXIT=3)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout, result
    assert [e["args"] for e in events(read_stub_log(wine_case.log), "main-args")] == [["a"]]
