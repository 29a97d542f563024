"""How the Java phase of a launch ends, one table for the Linux launcher with the machine's JDKs
and the Windows builds under Wine with the stand-in VM. A case names its exit code and the VM
options it is packed with; each platform's part says what runs there (a class of the programs
jar, or a script of the stand-in VM) and what its test reads back. A case without one of the
parts is tried on the other platform only."""
from dataclasses import dataclass

NOT_CREATED = "Could not create the Java virtual machine.\n"


@dataclass(frozen=True)
class OnLinux:
    main_class: str  # a class of launch_support's programs jar
    args: tuple = ()
    stderr_part: str | None = None
    stdout_part: str | None = None


@dataclass(frozen=True)
class OnWindows:
    script: str | None  # the main class's stand-in script; None: the jar lacks the class
    stderr_part: str | None
    reports: list  # the ReportError texts, in order
    life: list  # the VM's life as the stand-in records it
    pack_options: tuple = ()  # beyond the case's VM options


@dataclass(frozen=True)
class JavaPhaseCase:
    code: int
    vm_options: str | None = None
    linux: OnLinux | None = None
    windows: OnWindows | None = None


JAVA_PHASE_CASES = {
    "returns": JavaPhaseCase(
        0, linux=OnLinux("t.Returns", stdout_part="main returned normally\n"),
        windows=OnWindows("print main returned normally", None, [],
                          ["main-args", "detach", "destroy"])),
    "exit-7": JavaPhaseCase(
        7, linux=OnLinux("t.Exits", ("7",)),
        windows=OnWindows("exit 7", None, [], ["main-args", "exit-hook", "exit"])),
    "exit-0": JavaPhaseCase(0, linux=OnLinux("t.Exits", ("0",))),
    "throws": JavaPhaseCase(
        1, linux=OnLinux("t.Throws", stderr_part='Exception in thread "main" '
                                                 "java.lang.IllegalStateException: boom"),
        windows=OnWindows("throw java.lang.IllegalStateException boom",
                          'Exception in thread "main" java.lang.IllegalStateException: boom\n',
                          [], ["main-args", "detach", "uncaught", "destroy"])),
    # As with the java command, the application's own handler gets what main threw.
    "handled": JavaPhaseCase(
        1, linux=OnLinux("t.Handled",
                         stdout_part="handled on main: java.lang.IllegalStateException: boom\n")),
    "no-class": JavaPhaseCase(
        1, linux=OnLinux("t.Missing", stderr_part="java.lang.NoClassDefFoundError: t/Missing"),
        windows=OnWindows(None, "java.lang.NoClassDefFoundError: com/example/Main\n", [],
                          ["describe", "destroy"])),
    "no-main": JavaPhaseCase(
        1, linux=OnLinux("t.NoMain", stderr_part="java.lang.NoSuchMethodError"),
        windows=OnWindows("no-main", "java.lang.NoSuchMethodError: main\n", [],
                          ["describe", "destroy"])),
    "refused-option": JavaPhaseCase(
        1, "-XX:+NoSuchVmOption", linux=OnLinux("t.Returns", stderr_part=NOT_CREATED),
        windows=OnWindows("print never", "Unrecognized VM option 'NoSuchVmOption'",
                          [NOT_CREATED], [])),
    # Linux only: the smallest stack is the real VM's rule.
    # A stack the VM refuses is refused by the VM, never overflowed by its start-up.
    "stack-1k": JavaPhaseCase(1, "-Xss1k", linux=OnLinux("t.Returns", stderr_part=NOT_CREATED)),
    "stack-16k": JavaPhaseCase(
        1, linux=OnLinux("t.Returns", ("-Xss16k",), stderr_part=NOT_CREATED)),
    # Windows only here; test_launch.py has its own test for it, which needs no JDK of each
    # kind.
    "no-main-class-name": JavaPhaseCase(
        1, windows=OnWindows("print never",
                             "Unable to load MAIN-CLASS Resource (Resource not found)\n", [],
                             ["destroy"], ("--remove", "MAIN-CLASS"))),
}


def linux_cases():
    return {name: case for name, case in JAVA_PHASE_CASES.items() if case.linux}


def windows_cases():
    return {name: case for name, case in JAVA_PHASE_CASES.items() if case.windows}


def windows_pack_options(case):
    """The pack options of a case's Windows launcher."""
    vm_options = ("--vm-options", case.vm_options) if case.vm_options else ()
    return (*vm_options, *case.windows.pack_options)
