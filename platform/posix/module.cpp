#include "platform/module.h"

#include <unistd.h>

namespace platform {

bool GetExecutablePath(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    ssize_t length = readlink("/proc/self/exe", buffer, size);
    if (length <= 0 || static_cast<std::size_t>(length) >= size) {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

} // namespace platform
