"""The option list that reaches the VM, one case for the Linux launcher with the real JDK and the
Windows builds under Wine with the stand-in VM: the packed options, the command line and the
option list the VM must get, in its order. Paths are written with "/" and lists with ":"; each
platform's test spells them its own way and observes the VM its own way."""
from dataclasses import dataclass


@dataclass(frozen=True)
class Spelling:
    separator: str  # between the names of a path
    list_separator: str  # between the entries of a class path


LINUX = Spelling("/", ":")
WINDOWS = Spelling("\\", ";")

VM_OPTIONS = ("-Dvm.second=2  -Xss2m -crypt -XX:+UseSerialGC -Dvm.home=# -cp #lib/opt.jar "
              "-Dvm.title=My%20App -XX:MaxHeapFreeRatio=71")
CLASS_PATH = "#lib/extra.jar::@lib/rt-extra.jar:"


def packed_vm_options(spelling):
    return VM_OPTIONS.replace("/", spelling.separator)


def packed_class_path(spelling):
    return CLASS_PATH.replace("/", spelling.separator).replace(":", spelling.list_separator)


def command_line(jar, nowhere):
    """The launcher's words: VM options, a class path the launcher's own overrides, one word for
    main, and a VM option after it."""
    return ["-Dcl.first=1", "-Xrs", "-cp", jar, "-Djava.class.path=" + nowhere, "in.txt",
            "-Xmx300m"]


def expected_options(spelling, home, runtime, jar, nowhere, cache_file):
    """(the VM options in their order, the class path): home is the launcher's folder with a
    separator at its end, runtime the private runtime's folder, cache_file the class cache
    file that serves as the Java agent."""
    sep = spelling.separator
    class_path = spelling.list_separator.join([
        jar, home + f"lib{sep}opt.jar", cache_file, home + f"lib{sep}extra.jar",
        runtime + f"{sep}lib{sep}rt-extra.jar"])
    options = [
        "-Dcl.first=1", "-Xrs", "-Djava.class.path=" + nowhere, "-Xmx300m",  # command line
        "-Dvm.second=2", "-Xss2m", "-Dvm.home=" + home, "-Dvm.title=My App",  # VM-OPTIONS
        "-javaagent:" + cache_file,
        "-XX:+UseSerialGC", "-XX:MaxHeapFreeRatio=71",  # VM-OPTIONS the parser left over
    ]
    return options, class_path
