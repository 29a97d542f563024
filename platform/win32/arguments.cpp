#include "platform/arguments.h"

#include "platform/win32/wide_text.h"

#include <cstring>

namespace platform {

char** Utf8Arguments(int argc, wchar_t** wideArgv) {
    char** argv = new char*[static_cast<std::size_t>(argc) + 1];
    for (int i = 0; i < argc; ++i) {
        const std::string text = Narrow(wideArgv[i]);
        argv[i] = new char[text.size() + 1];
        std::memcpy(argv[i], text.c_str(), text.size() + 1);
    }
    argv[argc] = nullptr;
    return argv;
}

} // namespace platform
