#include "platform/module.h"

#include <windows.h>

namespace platform {

bool GetExecutablePath(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    DWORD length = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    // A path that fills the whole buffer has been cut (and on old systems is not terminated).
    if (length == 0 || length >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace platform
