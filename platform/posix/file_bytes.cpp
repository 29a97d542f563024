#include "platform/file_bytes.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::vector<unsigned char>> ReadFileByteVector(const char* path, std::uint64_t offset,
                                                             std::size_t maxSize) {
    // Non-blocking, so that a FIFO planted where a file is expected cannot hold the launch.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat status;
    std::optional<std::vector<unsigned char>> bytes;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::vector<unsigned char> data(maxSize);
        std::size_t filled = 0;
        bool failed = false;
        while (filled < maxSize) {
            const ssize_t count = pread(fd, data.data() + filled, maxSize - filled,
                                        static_cast<off_t>(offset + filled));
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        if (!failed) {
            data.resize(filled);
            bytes = std::move(data);
        }
    }
    close(fd);
    return bytes;
}

std::optional<std::vector<FolderEntry>> ListFolder(const char* path) {
    DIR* folder = opendir(path);
    if (folder == nullptr)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        const bool isFolder =
            fstatat(folderFd, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
        entries.push_back({name, isFolder});
    }
    closedir(folder);
    return entries;
}

std::optional<std::string> ResolvedPath(const char* path) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

} // namespace platform
