"""The resource readers in every build: missing resources, the 1024-byte limits, NUL bytes, the
VM-OPTIONS trace line, and the delivered executables' resources as an outside reader sees them."""
import re
import struct
import subprocess

import pytest

from conftest import BUILD, WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from probe_support import BUILDS, ProbeRunner, probe_path

PREFIX = "[wendmoor_probe_{}]: "
MISSING = {
    "CLASSES": "Unable to load CLASSES Resource #1000 (Resource not found)\n",
    "MAIN-CLASS": "Unable to load MAIN-CLASS Resource (Resource not found)\n",
    "CLASS-PATH": "Unable to load CLASS-PATH Resource (Resource not found)\n",
    "MD5-SUM": "Unable to load MD5-SUM Resource (Resource not found)\n",
}
IDS = {"CLASSES": 1000, "MAIN-CLASS": 3000, "CLASS-PATH": 4000, "VM-OPTIONS": 5000,
       "MD5-SUM": 6000, "UPDATE-PATH": 8000}

# The resource sets of the probe variants; the Windows builds compile the same sets from
# tests/fixtures/probe/CMakeLists.txt, the Linux probe gets them from the packer here.
VARIANTS = {
    "bare": {},
    "limit1023": {"MAIN-CLASS": b"p." + b"x" * 1021, "UPDATE-PATH": b"u/" + b"x" * 1021},
    "limit1024": {"MAIN-CLASS": b"p." + b"x" * 1022, "UPDATE-PATH": b"u/" + b"x" * 1022},
    "embedded_nul": {"MAIN-CLASS": b"com.example.Main\0tail",
                     "UPDATE-PATH": b"https://updates.example.com/app\0tail"},
    "full": {"CLASSES": b"PK\3\4jar", "MAIN-CLASS": b"com.example.Main\0",
             "CLASS-PATH": b"lib/a.jar", "VM-OPTIONS": b"-Xmx64m",
             "MD5-SUM": b"0123456789abcdef0123456789abcdef",
             "UPDATE-PATH": b"https://updates.example.com/app\0"},
}


@pytest.fixture(scope="module")
def linux_variants(tmp_path_factory):
    folder = tmp_path_factory.mktemp("linux-probes")
    image = BUILD / "linux" / "tests" / "fixtures" / "wendmoor_probe.image"
    made = {}
    for variant, resources in VARIANTS.items():
        options = []
        for rtype, content in resources.items():
            data = folder / f"{variant}-{rtype}"
            data.write_bytes(content)
            options += ["--resource", f"{rtype}={data}"]
        made[variant] = pack(image, folder / f"wendmoor_probe_{variant}", *options)
    return made


@pytest.fixture(params=BUILDS)
def probe(request):
    runner = ProbeRunner(request.param, request)
    if runner.build == "linux":
        variants = request.getfixturevalue("linux_variants")
        runner.variant = lambda name: variants[name]
    else:
        runner.variant = lambda name: probe_path(runner.build, name)
    return runner


def trace(probe, variant, text):
    """A trace line as the console builds write it; the windowed build writes none."""
    return "" if probe.build == "win32" else PREFIX.format(variant) + text


def test_missing_resources_are_reported_each_with_its_own_message(probe):
    result, _ = probe.run(probe.variant("bare"), "resources", TRACE="")
    assert result.stdout == "".join(f"{t} missing\n" for t in IDS), result
    assert result.stderr == (MISSING["CLASSES"] + MISSING["MAIN-CLASS"] + MISSING["CLASS-PATH"]
                             + trace(probe, "bare", "Found VM-OPTIONS resource 0x0000\n")
                             + MISSING["MD5-SUM"]), result


def test_present_resources_are_found_with_their_sizes(probe):
    full = VARIANTS["full"]
    result, _ = probe.run(probe.variant("full"), "resources", "resource", "MAIN-CLASS", "#3000",
                          "resource", "CLASSES", "#1000", "resource", "MAIN-CLASS", "#3001",
                          "resource", "UPDATE-PATH", "#3000", TRACE="")
    assert result.stdout == "".join(f"{t} size {len(full[t])}\n" for t in IDS) + (
        f"found 17 {full['MAIN-CLASS'].hex()}\nfound 7 {full['CLASSES'].hex()}\nmissing\nmissing\n")
    if probe.build == "win32":
        assert result.stderr == ""
    else:
        handle = re.fullmatch(re.escape(PREFIX.format("full")) +
                              r"Found VM-OPTIONS resource 0x([0-9A-F]{4,8})\n", result.stderr)
        assert handle and int(handle.group(1), 16) != 0, result


@pytest.mark.parametrize("variant, main_class, update_path", [
    ("limit1023", "p." + "x" * 1021, "u/" + "x" * 1021),
    ("limit1024", None, None),
    ("embedded_nul", "com.example.Main", "https://updates.example.com/app"),
    ("full", "com.example.Main", "https://updates.example.com/app"),  # a trailing NUL
    ("bare", None, None),
])
def test_text_readers_take_texts_up_to_1023_bytes_ending_at_a_nul(probe, variant, main_class,
                                                                   update_path):
    result, _ = probe.run(probe.variant(variant), "main-class", "update-path", TRACE="",
                          _JAVA_LAUNCHER_DEBUG="")
    assert result.stdout == f"main-class {main_class or '(none)'}\nupdate-path {update_path or '(none)'}\n"
    size = len(VARIANTS[variant].get("MAIN-CLASS", b""))
    expected = (MISSING["MAIN-CLASS"] if variant == "bare" else "") + \
        trace(probe, variant, f"MainClass size is {size}\n")
    if variant == "limit1024":
        expected += "MainClass name too long (1024)\n" + \
            trace(probe, variant, "UpdatePath name too long (1024)\n")
    assert result.stderr == expected, result


def test_delivered_probe_reads_the_placeholder_main_class(probe):
    result, _ = probe.run(probe_path(probe.build), "main-class", "resource", "CLASS-PATH", "#4000")
    assert result.stdout == "main-class com.tamberlin.research.InvalidClass\nfound 1 20\n", result


@pytest.mark.parametrize("exe", [WIN64_LAUNCHER, WIN32_LAUNCHER], ids=["win64", "win32"])
def test_wrestool_lists_the_delivered_resources(exe):
    listing = subprocess.run(["wrestool", "-l", exe], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    found = {(m.group(1), int(m.group(2)), int(m.group(3)))
             for m in re.finditer(r"--type=(\S+) --name=(\d+) --language=(\d+)", listing)}
    assert found == {("'MAIN-CLASS'", 3000, 1033), ("'CLASS-PATH'", 4000, 1033),
                     ("14", 101, 1033), ("3", 1, 1033)}, listing

    def extract(*selector):
        return subprocess.run(["wrestool", "-x", "--raw", *selector, exe],
                              stdout=subprocess.PIPE, check=True).stdout

    assert extract("--type=MAIN-CLASS") == b"com.tamberlin.research.InvalidClass"
    assert extract("--type=CLASS-PATH") == b" "
    # The icon group: one entry, 32 x 32, 16 colours, 4 bits per pixel, icon 1.
    group = extract("--type=14", "--name=101")
    reserved, kind, count = struct.unpack_from("<HHH", group)
    width, height, colours, _, planes, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    assert (reserved, kind, count, width, height, colours, bits, icon_id) == (0, 1, 1, 32, 32, 16, 4, 1)
