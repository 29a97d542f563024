#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::uint32_t LastSystemErrorCode() {
    return static_cast<std::uint32_t>(errno);
}

std::string SystemErrorText(std::uint32_t code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text ? std::string(text) + "\n" : std::string();
}

} // namespace platform
