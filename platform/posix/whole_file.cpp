#include "platform/whole_file.h"

#include "platform/posix/write_fully.h"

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
    const bool ok = posix::WriteFully(fd, bytes, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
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
