"""The runtimes that get no class-data archive, one table for the Linux launcher with the
machine's JDK and the Windows builds under Wine with the stand-in runtime. Each test makes the
runtime and reads the launch its own way: the Linux one the trace of the real launch, the Windows
one the options the stand-in VM recorded."""
from dataclasses import dataclass

LINUX = "linux"
WINDOWS = "windows"
BOTH = (LINUX, WINDOWS)

# Why a runtime gets no archive.
TOO_OLD = "too-old"  # its release file names a version before dynamic archives, or none
SHARES_NO_CLASSES = "shares-no-classes"  # it has no base archive, or class sharing is off

# A version that gets an archive where nothing else stands in the way. The Linux test keeps the
# JDK's own release file for its SHARES_NO_CLASSES cases, which is such a version too.
ARCHIVE_VERSION = "17.0.15"


@dataclass(frozen=True)
class NoArchiveCase:
    reason: str
    release: str | None  # the JAVA_VERSION of the runtime's release file; None: no release file
    base_archive: bool = True  # the runtime's own class-data archive beside its VM library
    vm_options: tuple = ()  # packed with the launcher
    java_tool_options: str | None = None
    platforms: tuple = BOTH


NO_ARCHIVE_CASES = {
    "java-12": NoArchiveCase(TOO_OLD, "12.0.2", platforms=(LINUX,)),
    "java-11": NoArchiveCase(TOO_OLD, "11.0.2"),
    "java-8": NoArchiveCase(TOO_OLD, "1.8.0_292", platforms=(LINUX,)),
    "no-release-file": NoArchiveCase(TOO_OLD, None),
    "no-base-archive": NoArchiveCase(SHARES_NO_CLASSES, ARCHIVE_VERSION, base_archive=False),
    # Linux only: class sharing turned off by an option is tried where the real VM honours it.
    "vm-options": NoArchiveCase(SHARES_NO_CLASSES, ARCHIVE_VERSION,
                                vm_options=("--vm-options", "-Xshare:off"), platforms=(LINUX,)),
    "java-tool-options": NoArchiveCase(SHARES_NO_CLASSES, ARCHIVE_VERSION,
                                       java_tool_options="-Xshare:off", platforms=(LINUX,)),
}


def no_archive_cases(platform, reason=None):
    """The cases of one platform (and one reason), by name, in the table's order."""
    return {name: case for name, case in NO_ARCHIVE_CASES.items()
            if platform in case.platforms and reason in (None, case.reason)}
