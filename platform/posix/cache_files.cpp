#include "platform/cache_files.h"

#include "platform/posix/write_fully.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileProbe ProbeExistingFile(const char* path) {
    FileProbe probe;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    probe.error = fd < 0 ? static_cast<std::uint32_t>(errno) : 0;
    probe.handle = fd;
    // POSIX has no share modes, so no open fails because another process holds the file.
    probe.exists = fd >= 0;
    if (fd >= 0)
        close(fd);
    return probe;
}

bool CreateSharedFolder(const char* path) {
    if (mkdir(path, 0755) != 0)
        return false;
    // Like /tmp: everyone may create files, only a file's owner may remove or rename it (sticky
    // bit). chmod, because the creating user's umask must not narrow a folder all users share.
    chmod(path, 01777);
    return true;
}

FileHandle OpenFileForChecking(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    return fd < 0 ? kNoFile : fd;
}

std::int64_t FileSizeOf(FileHandle file) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (errno == 0)
            errno = EISDIR;
        return -1;
    }
    return info.st_size;
}

std::int64_t ReadFileBytes(FileHandle file, void* buffer, std::uint32_t size) {
    for (;;) {
        ssize_t count = read(static_cast<int>(file), buffer, size);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

FileHandle CreateNewFile(const char* path) {
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return kNoFile;
    // Every user runs the same cache file, whatever the writer's umask.
    fchmod(fd, 0644);
    return fd;
}

bool WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size) {
    return posix::WriteFully(static_cast<int>(file), bytes, size);
}

void CloseFileHandle(FileHandle file) {
    if (file != kNoFile)
        close(static_cast<int>(file));
}

bool ReplaceFileWith(const char* source, const char* target) {
    return rename(source, target) == 0;
}

bool DeleteFileAt(const char* path) {
    return unlink(path) == 0;
}

bool IsSharingViolation(std::uint32_t) {
    return false;
}

std::vector<std::string> FindFiles(const char* pattern) {
    std::vector<std::string> names;
    const char* slash = std::strrchr(pattern, '/');
    if (slash == nullptr)
        return names;
    std::string folder(pattern, slash == pattern ? 1 : static_cast<std::size_t>(slash - pattern));
    std::string prefix(slash + 1);
    if (prefix.size() >= 3 && prefix.compare(prefix.size() - 3, 3, "*.*") == 0)
        prefix.resize(prefix.size() - 3);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (strncasecmp(name, prefix.c_str(), prefix.size()) == 0)
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

std::string UniqueFileTag() {
    static std::atomic<unsigned> sequence{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::to_string(getpid()) + "-" + std::to_string(now.tv_nsec % 1000000) + "-" +
           std::to_string(sequence.fetch_add(1));
}

void PauseBriefly() {
    usleep(20 * 1000);
}

} // namespace platform
