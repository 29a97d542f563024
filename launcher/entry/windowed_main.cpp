// Entry point of the windowed build. The start-up code of the windowed subsystem splits the
// command line as for a console program and calls main when the program defines one, so this
// needs no Windows types.
#include "launcher/java_main.h"

int main(int argc, char** argv) {
    return java_main(argc, argv);
}
