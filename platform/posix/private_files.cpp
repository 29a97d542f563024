#include "platform/private_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

bool OwnedByUs(const struct stat& info) {
    return info.st_uid == geteuid();
}

bool IsPrivate(const struct stat& info) {
    return OwnedByUs(info) && (info.st_mode & kOthersWrite) == 0;
}

// A parent that keeps our entries where we put them: the system's or ours and closed to others,
// or a sticky folder such as /tmp, in which only an entry's owner may rename it.
bool KeepsEntriesInPlace(const struct stat& info) {
    if (info.st_uid != 0 && !OwnedByUs(info))
        return false;
    return (info.st_mode & kOthersWrite) == 0 || (info.st_mode & S_ISVTX) != 0;
}

std::string Reason(const char* what, const std::string& path) {
    return std::string(what) + ": " + path;
}

} // namespace

bool OpenPrivateFolder(const std::string& parent, const char* name, std::string* path,
                       std::string* reason) {
    // The user's cache folder itself may be missing on a fresh account; it is the user's own.
    mkdir(parent.c_str(), 0700);
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        *reason = Reason(std::strerror(errno), parent);
        return false;
    }
    struct stat info;
    bool ok = fstat(parentFd, &info) == 0 && KeepsEntriesInPlace(info);
    if (!ok)
        *reason = Reason("another user may change", parent);
    int fd = -1;
    if (ok) {
        const bool made = mkdirat(parentFd, name, 0700) == 0;
        fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && made)
            fchmod(fd, 0700); // whatever the umask
        *path = parent + "/" + name;
        if (fd < 0) {
            ok = false;
            *reason = Reason(
                errno == ELOOP || errno == ENOTDIR ? "not a folder" : std::strerror(errno), *path);
        } else if (fstat(fd, &info) != 0 || !IsPrivate(info)) {
            ok = false;
            *reason = Reason(OwnedByUs(info) ? "others may write" : "owned by another user", *path);
        }
    }
    if (fd >= 0)
        close(fd);
    close(parentFd);
    return ok;
}

OwnFile InspectOwnFile(const char* path) {
    OwnFile file;
    struct stat info;
    if (lstat(path, &info) != 0)
        return file;
    file.exists = true;
    file.usable = S_ISREG(info.st_mode) && IsPrivate(info);
    if (file.usable)
        file.size = info.st_size;
    return file;
}

std::optional<FileStamp> StampOfFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0)
        return std::nullopt;
    return FileStamp{info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                       info.st_mtim.tv_nsec};
}

std::optional<std::uint64_t> FreeBytesInFolder(const std::string& folder) {
    struct statvfs info;
    if (statvfs(folder.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool RemovePrivateFile(const char* path) {
    return unlink(path) == 0;
}

SystemResult<OwnedFile> TryTakeFileLock(const char* path) {
    OwnedFile lock(open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!lock)
        return LastSystemFailure();
    const int fd = static_cast<int>(lock.Get());
    struct stat info;
    if (fstat(fd, &info) != 0)
        return LastSystemFailure();
    // Another user's file, or something other than a file, is none of this user's locks.
    if (!S_ISREG(info.st_mode) || !OwnedByUs(info))
        return SystemFailureOf(EACCES);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return LastSystemFailure();
    return lock;
}

} // namespace platform
