// Entry point of the windowed build. The start-up code of the windowed subsystem splits the
// UTF-16 command line as for a console program and calls wmain when the program defines one, so
// this needs no Windows types and no code page stands between the arguments and us.
#include "launcher/java_main.h"
#include "platform/arguments.h"

int wmain(int argc, wchar_t** argv) {
    return java_main(argc, platform::Utf8Arguments(argc, argv));
}
