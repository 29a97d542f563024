"""The packer's launch settings: the LAUNCH-SETTINGS resource it writes in each launcher, what it
refuses and what it warns about."""
import pytest

from conftest import LINUX_LAUNCHER, PACKER, WIN32_LAUNCHER, WIN64_LAUNCHER, pack, run
from pack_support import PROBES, make_jar, pack_list, packer, wrestool_extract

LAUNCHERS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER, "linux": LINUX_LAUNCHER}
SETTINGS_KEY = ("LAUNCH-SETTINGS", "9000", 1033)


def settings_bytes(build, exe):
    """The LAUNCH-SETTINGS bytes as an independent reader finds them: wrestool for the Windows
    launchers, the launcher's own resource lookup (the probe) for the Linux one."""
    if build != "linux":
        return wrestool_extract(exe, *SETTINGS_KEY)
    result = run([exe, "resource", "LAUNCH-SETTINGS", "#9000"])
    assert result.returncode == 0, result
    size, hex_bytes = result.stdout.split()[1:3]
    return bytes.fromhex(hex_bytes)


@pytest.mark.parametrize("build", LAUNCHERS)
def test_settings_are_written_in_table_order_with_escaped_values(tmp_path, build):
    target = LAUNCHERS[build] if build != "linux" else PROBES["linux"]
    out = pack(target, tmp_path / "app", "--main-class", "a.B", "--class-data-archive",
               "--java-version", "17..21", "--no-java-message", "Needs Java 17.\nC:\\Java",
               "--quiet", "--pass-arguments", "--quiet", "--download-url", "https://example.com/j",
               "--find-installed-java", "--options-file")
    expected = (b"quiet\npass-arguments\nfind-installed-java\njava-version=17..21\n"
                b"no-java-message=Needs Java 17.\\nC:\\\\Java\n"
                b"download-url=https://example.com/j\noptions-file\nclass-data-archive\n")
    assert pack_list(out)[SETTINGS_KEY] == len(expected)
    assert settings_bytes(build, out) == expected

    # Packing again keeps every setting it does not name: a new one joins them in its row, a
    # value named anew replaces the old one, --remove-setting leaves one out.
    result = run([PACKER, out, tmp_path / "again", "--no-jar", "--class-path", "lib/a.jar",
                  "--java-version", "21", "--remove-setting", "quiet",
                  "--remove-setting", "options-file"])
    assert result.returncode == 0, result
    assert ("wendmoor-pack: note: launch settings kept from LAUNCHER: pass-arguments, "
            "find-installed-java, no-java-message, download-url, class-data-archive "
            "(--remove-setting NAME leaves one out)\n") in result.stderr
    again = tmp_path / "again"
    assert settings_bytes(build, again) == (
        b"pass-arguments\nno-jar\nfind-installed-java\njava-version=21\n"
        b"no-java-message=Needs Java 17.\\nC:\\\\Java\n"
        b"download-url=https://example.com/j\nclass-data-archive\n")
    kept = pack(again, tmp_path / "kept", "--main-class", "c.D")
    assert settings_bytes(build, kept) == settings_bytes(build, again)
    # --remove LAUNCH-SETTINGS starts from none; removing the last one leaves no resource.
    fresh = pack(again, tmp_path / "fresh", "--remove", "LAUNCH-SETTINGS", "--no-jar")
    assert settings_bytes(build, fresh) == b"no-jar\n"
    none = pack(fresh, tmp_path / "none", "--remove-setting", "no-jar")
    assert SETTINGS_KEY not in pack_list(none)


@pytest.mark.parametrize("build", LAUNCHERS)
def test_a_launcher_packed_without_settings_carries_none(tmp_path, build):
    out = pack(LAUNCHERS[build], tmp_path / "app", "--main-class", "a.B", "--vm-options", "-Xmx1g")
    assert SETTINGS_KEY not in pack_list(out)


REFUSALS = {
    "version not a feature version": (["--java-version", "1.8"], "--java-version: '1.8' is not MIN or MIN..MAX"),
    "version range backwards": (["--java-version", "21..17"], "ends below its start"),
    "version twice": (["--java-version", "17", "--java-version", "21"], "--java-version is given twice"),
    "version without value": (["--java-version"], "--java-version needs a value"),
    "download over http": (["--download-url", "http://example.com/"], "is not an https:// address"),
    "message twice": (["--no-java-message", "a", "--no-java-message", "b"], "--no-java-message is given twice"),
    "no-jar with a jar": (["--no-jar", "--jar", LINUX_LAUNCHER], "--no-jar runs the class path in place: it takes no --jar"),
    # The VM would take an empty class path for the working folder.
    "no-jar without a class path": (["--no-jar"], "--no-jar runs the class path in place, but CLASS-PATH names nothing: the VM would look for classes in the working folder (give --class-path)"),
    "no-jar with a blank class path": (["--no-jar", "--class-path", " : "], "CLASS-PATH names nothing"),
    "chosen and removed": (["--quiet", "--remove-setting", "quiet"], "--quiet and --remove-setting quiet contradict each other"),
    "removing no setting": (["--remove-setting", "loud"], "--remove-setting loud: no such launch setting"),
}


@pytest.mark.parametrize("what", REFUSALS)
def test_bad_settings_are_refused_and_leave_no_output(tmp_path, what):
    options, message = REFUSALS[what]
    output = tmp_path / "out"
    result = packer(LINUX_LAUNCHER, output, "--main-class", "a.B", *options)
    assert result.returncode == 2, result
    assert result.stderr.startswith("wendmoor-pack: ") and message in result.stderr, result
    assert list(tmp_path.iterdir()) == []


def test_a_carried_no_jar_refuses_a_jar_until_it_is_removed(tmp_path):
    jar = make_jar(tmp_path / "app.jar", classes=["a/B"])
    in_place = pack(LINUX_LAUNCHER, tmp_path / "in-place", "--main-class", "a.B", "--no-jar",
                    "--quiet", "--class-path", "lib/a.jar")
    result = packer(in_place, tmp_path / "with-jar", "--jar", jar, "--main-class", "a.B")
    assert result.returncode == 2, result
    assert "LAUNCHER carries the launch setting no-jar" in result.stderr
    assert "--remove-setting no-jar" in result.stderr
    with_jar = pack(in_place, tmp_path / "with-jar", "--jar", jar, "--main-class", "a.B",
                    "--remove-setting", "no-jar")
    assert pack_list(with_jar)[("CLASSES", "1000", 1033)] == jar.stat().st_size
    assert pack_list(with_jar)[SETTINGS_KEY] == len(b"quiet\n")


def test_warnings_about_the_jar(tmp_path):
    jar = make_jar(tmp_path / "app.jar", classes=["a/B"])
    with_jar = pack(LINUX_LAUNCHER, tmp_path / "with-jar", "--main-class", "a.B", "--jar", jar)

    # --no-jar leaves a jar that the launcher carries unused.
    result = packer(with_jar, tmp_path / "no-jar", "--no-jar", "--class-path", "x.jar")
    assert result.returncode == 0, result
    assert result.stderr == ("wendmoor-pack: warning: with --no-jar the launcher does not use the "
                             "CLASSES resource that LAUNCHER carries (--remove CLASSES leaves it "
                             "out)\n")

    # A class path without a jar, an MD5-SUM or --no-jar cannot start.
    result = packer(LINUX_LAUNCHER, tmp_path / "cp-only", "--main-class", "a.B", "--class-path", "x.jar")
    assert result.returncode == 0, result
    assert result.stderr == ('wendmoor-pack: warning: no --jar: the launcher will end with "Could not '
                             'save cache."; --no-jar runs the class path in place\n')
    for quiet_options in (["--no-jar"], ["--md5-sum", "0" * 32], ["--jar", jar]):
        result = packer(LINUX_LAUNCHER, tmp_path / "quiet", "--main-class", "a.B",
                        "--class-path", "x.jar", *quiet_options)
        assert result.returncode == 0 and result.stderr == "", (quiet_options, result)


def test_help_lists_every_setting():
    result = packer("--help")
    for option in ("--quiet", "--pass-arguments", "--no-jar", "--find-installed-java",
                   "--java-version MIN[..MAX]", "--no-java-message TEXT", "--download-url URL",
                   "--options-file", "--class-data-archive"):
        assert f"  {option} " in result.stdout or f"  {option}\n" in result.stdout, option


@pytest.mark.parametrize("launcher, class_path, warned", [
    (LINUX_LAUNCHER, None, "#lib/x.jar:#lib/y.jar"),
    (LINUX_LAUNCHER, "#lib/x.jar", "#lib/y.jar"),
    (LINUX_LAUNCHER, "#lib/x.jar:#lib/y.jar", None),
    (WIN64_LAUNCHER, None, "#lib\\x.jar;#lib\\y.jar"),
], ids=["linux-none-given", "linux-one-given", "linux-both-given", "win64-none-given"])
def test_a_manifest_class_path_is_named_with_the_class_path_that_finds_it(
        tmp_path, launcher, class_path, warned):
    manifest = "Manifest-Version: 1.0\r\nMain-Class: a.B\r\nClass-Path: lib/x.jar lib/y.jar\r\n"
    jar = make_jar(tmp_path / "app.jar", manifest=manifest, classes=["a/B"])
    given = ["--class-path", class_path] if class_path else []
    result = packer(launcher, tmp_path / "out", "--jar", jar, "--no-summary", *given)
    assert result.returncode == 0, result
    if warned is None:
        assert result.stderr == "", result
    else:
        assert result.stderr.startswith("wendmoor-pack: warning: the jar's manifest has "
                                        "Class-Path: lib/x.jar lib/y.jar\n"), result
        assert f"--class-path '{warned}' finds them" in result.stderr, result


def test_no_archive_setting_for_a_jar_whose_manifest_cannot_be_read(tmp_path):
    """The VM has hung writing an archive of a jar with a damaged manifest; the packer's jar
    reader tells such a manifest (here its bytes do not match its CRC)."""
    import zipfile
    jar = tmp_path / "hang.jar"
    with zipfile.ZipFile(jar, "w") as archive:
        archive.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: a.B\r\n")
        archive.writestr("a/B.class", b"\xca\xfe\xba\xbe")
    data = jar.read_bytes()
    jar.write_bytes(data.replace(b"Main-Class: a.B", b"Main-Klass: a.B", 1))
    for route in (["--resource", f"CLASSES={jar}"], ["--jar", jar]):
        output = tmp_path / "out"
        result = packer(LINUX_LAUNCHER, output, "--main-class", "a.B", "--class-data-archive",
                        *route)
        assert result.returncode == 2, (route, result)
        assert "damaged" in result.stderr, (route, result)
        assert not output.exists()
    # Without the setting the raw payload is the vendor's affair, as before.
    plain = packer(LINUX_LAUNCHER, tmp_path / "plain", "--main-class", "a.B", "--resource",
                   f"CLASSES={jar}")
    assert plain.returncode == 0, plain
