#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::int64_t RegularFileSize(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return info.st_size;
}

std::string ReplaceFileWhole(const char* path, const void* bytes, std::size_t size,
                             const char* modeSource) {
    struct stat source;
    mode_t mode = 0755;
    if (stat(modeSource, &source) == 0)
        mode = source.st_mode & 07777;
    std::string temporary = std::string(path) + ".partial-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::string("cannot write beside it: ") + std::strerror(errno);
    const char* next = static_cast<const char*>(bytes);
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, next + written, size - written);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == size && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        const int reason = ok ? errno : saved;
        unlink(temporary.c_str());
        return std::strerror(reason);
    }
    return {};
}

} // namespace platform
