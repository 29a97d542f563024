"""The jvm.cfg and VM library failures of runtime discovery as one table for the Linux launcher
(a runtime of small files) and the Windows builds (the stand-in runtime under Wine). Each test
observes its own platform: how it makes the runtime, how it launches, how it spells paths."""
from dataclasses import dataclass

LINUX = "linux"
WINDOWS = "windows"
BOTH = (LINUX, WINDOWS)


@dataclass(frozen=True)
class ConfigCase:
    jvm_cfg: str | None  # the text of lib/jvm.cfg; None: no such file
    code: int
    # The start of standard error; {home} is the runtime's folder and "/" the path separator,
    # which each platform's test spells its own way.
    stderr: str
    platforms: tuple = BOTH
    linux_libraries: tuple = ("server",)  # the VM folders of the Linux runtime
    windows_variant: str | None = None  # the stand-in runtime built for the case


CONFIG_CASES = {
    "comments-only": ConfigCase(
        "# only\n# comments\n", 3,
        "Error: the Config File {home}/lib/jvm.cfg names no Java Virtual Machine.\n"),
    "empty": ConfigCase(
        "", 3, "Error: the Config File {home}/lib/jvm.cfg names no Java Virtual Machine.\n"),
    # Platform-only: the Linux runtime is made of small files, so it can lack jvm.cfg or hold a
    # library that is no ELF file; the Windows cases need a stand-in runtime built for them.
    "no-config": ConfigCase(None, 3, "Error: could not open Config File on ({home})\n",
                            platforms=(LINUX,)),
    "no-library": ConfigCase("-server KNOWN\n-client IGNORE\n", 5,
                             "Error: could not find a Java Virtual Machine.\n",
                             platforms=(LINUX,), linux_libraries=()),
    "not-a-library": ConfigCase("-zero KNOWN\n-server KNOWN\n", 6,
                                "Error loading: {home}/lib/server/libjvm.so\n",
                                platforms=(LINUX,)),
    "twelve-entries": ConfigCase(
        "".join(f"-vm{i} KNOWN\n" for i in range(1, 12)) + "-server KNOWN\n", 5,
        "Warning: can't read more than 10 entries from config file\n", platforms=(WINDOWS,)),
    "no-jvm-dll-falls-through": ConfigCase(
        "-server KNOWN\n-client KNOWN\n", 5, "Error: could not find a Java Virtual Machine.\n",
        platforms=(WINDOWS,), windows_variant="no-jvm-dll"),
    "no-default-args": ConfigCase(
        "-server KNOWN\n", 6, "Error: can't find JNI interfaces in: {home}/bin/server/jvm.dll\n",
        platforms=(WINDOWS,), windows_variant="no-default-args"),
}


def config_cases(platform):
    """The cases of one platform, by name, in the table's order."""
    return {name: case for name, case in CONFIG_CASES.items() if platform in case.platforms}


def expected_stderr(case, home, separator="/"):
    """The case's text with the platform's separator and the runtime's folder."""
    return case.stderr.replace("/", separator).format(home=home)
