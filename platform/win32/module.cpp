#include "platform/module.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstring>

namespace platform {

bool GetExecutablePath(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    // A path that fills the whole buffer has been cut: grow until it fits (the system's limit
    // for any path is 32767 units), so that a long path is never taken for a shorter one.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return false;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768)
            return false;
        path.resize(path.size() * 2);
    }
    const std::string utf8 = Narrow(path);
    if (utf8.size() >= size)
        return false;
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return true;
}

} // namespace platform
