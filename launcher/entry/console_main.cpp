// Entry point of the console builds. On Windows the wide entry point gets the arguments from the
// UTF-16 command line, split by the start-up code, so no code page stands between them and us.
#include "launcher/java_main.h"
#include "platform/arguments.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return java_main(argc, platform::Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
    return java_main(argc, argv);
}
#endif
