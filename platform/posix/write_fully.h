// Writes all of a buffer to a file descriptor, resuming after short writes and interruptions.
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace platform::posix {

inline bool WriteFully(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t count = write(fd, next, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace platform::posix
