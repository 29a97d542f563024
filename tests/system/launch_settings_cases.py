"""The words a quiet launcher that passes its arguments hands on untouched, for the Linux test
with the real JDK and the Wine test with the stand-in VM: VM options, a class path and a word with
a space, all of them main's, and the command text that names the application to the VM."""

WORDS = ["-Dx=1", "-cp", "y", "-verbose", "a b"]


def java_command(main_class, words=WORDS):
    """The VM's sun.java.command for a launch with these words."""
    return " ".join([main_class, *words])
