"""The update check before the VM starts: the stand-in client at its fixed place records how it
was started and answers with the exit code the test chooses (3: an update is needed)."""
import subprocess

import pytest

from conftest import run
from instance_support import (install_linux_update_client, linux_env, linux_single_app,
                              make_sysroot, read_client_record, read_records, single_app_jar,
                              wait_for)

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

    def launch(*args, update_path=UPDATE_PATH, output_file=None, **client_env):
        launcher = linux_single_app(tmp_path, jar, main_class="t.Plain", name="demo",
                                    update_path=update_path)
        env = linux_env(sysroot, record, WENDMOOR_TEST_CLIENT_RECORD=client_record,
                        **{f"WENDMOOR_TEST_CLIENT_{k}": v for k, v in client_env.items()})
        if output_file is not None:
            with open(output_file, "wb") as out:
                return subprocess.run([launcher, *args], env=env, stdout=out,
                                      stderr=subprocess.STDOUT, timeout=120).returncode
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


def test_no_client_installed(linux_case):
    linux_case.client.unlink()
    result = linux_case("a", EXIT=3)
    assert result.returncode == 0, result
    assert "Update Check\nNo Update Needed\n" in result.stdout
    assert read_records(linux_case.record) == [("main", ["a"])]
