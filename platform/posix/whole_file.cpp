/*
 * Answers questions about a path from its status alone, without opening it; RegularFileSize and
 * SameFile follow links, while NonRegularFileAt reports the link itself.
 */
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

std::string NonRegularFileAt(const char* path) {
    struct stat info;
    // A path that cannot be examined, such as a missing one, also gives the empty text, so Commit
    // can create a new file.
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
    // Inode numbers are unique only within one device, so both must match.
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform
