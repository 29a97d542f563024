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

std::string NonRegularFileAt(const char* path) {
    struct stat info;
    if (lstat(path, &info) != 0 || S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    if (S_ISLNK(info.st_mode))
        return "a symbolic link";
    return "no regular file";
}

bool SameFile(const char* a, const char* b) {
    struct stat first;
    struct stat second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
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
    // Checked again right before the move, which would replace whatever stands there.
    if (const std::string other = NonRegularFileAt(path); ok && !other.empty()) {
        unlink(temporary.c_str());
        return "it is " + other + ", not a regular file";
    }
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        const int reason = ok ? errno : saved;
        unlink(temporary.c_str());
        return std::strerror(reason);
    }
    return {};
}

} // namespace platform
