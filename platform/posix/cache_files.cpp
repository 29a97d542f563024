#include "platform/cache_files.h"

#include "platform/posix/write_fully.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int Fd(const Folder& folder) {
    return static_cast<int>(folder.handle);
}

bool SameFileAsEntry(int fd, const Folder& folder, const char* name) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && fstatat(Fd(folder), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The entry about to be renamed over or unlinked, locked exclusively for that moment so that no
// launch takes it into use meanwhile; inUse when a launch holds it (HoldInUse).
struct TakenForChange {
    int fd = -1;
    bool inUse = false;
};

TakenForChange TakeForChange(const Folder& folder, const char* name) {
    TakenForChange taken;
    taken.fd = openat(Fd(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (taken.fd < 0)
        return taken;
    if (flock(taken.fd, LOCK_EX | LOCK_NB) != 0 || !SameFileAsEntry(taken.fd, folder, name)) {
        close(taken.fd);
        taken.fd = -1;
        taken.inUse = true;
        errno = EBUSY;
    }
    return taken;
}

} // namespace

std::optional<Folder> OpenFolderByPath(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return Folder{fd, path};
}

SubfolderOpen OpenOrMakeSubfolder(const Folder& parent, const char* name, FolderAccess access) {
    SubfolderOpen result;
    result.created = mkdirat(Fd(parent), name, 0700) == 0;
    int fd = openat(Fd(parent), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return result;
    // Set on the folder just made and opened, never by path: the shared folders open to every
    // user like /tmp (sticky: only a file's owner may remove or rename it), whatever the umask.
    if (result.created)
        fchmod(fd, access == FolderAccess::kShared ? 01777 : 0700);
    result.folder = Folder{fd, parent.path + "/" + name};
    return result;
}

FileHandle OpenEntryForChecking(const Folder& folder, const char* name) {
    // No link is followed and a FIFO or device never blocks the open; the caller inspects what
    // was opened and reads only regular files.
    int fd = openat(Fd(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kNoFile;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::int64_t ReadFileAt(FileHandle file, void* buffer, std::uint32_t size, std::int64_t offset) {
    for (;;) {
        ssize_t count = pread(static_cast<int>(file), buffer, size, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

FileHandle CreateNewFileIn(const Folder& folder, const char* name) {
    int fd = openat(Fd(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return kNoFile;
    // Every user runs the same cache file, whatever the writer's umask; only its owner writes it.
    fchmod(fd, 0644);
    return fd;
}

bool WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size) {
    return posix::WriteFully(static_cast<int>(file), bytes, size);
}

bool CopyFromOwnExecutable(FileHandle file, const FileIdentity& executable, std::uint64_t offset,
                           std::uint32_t size) {
    const int target = static_cast<int>(file);
    const int source = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat info;
    bool copied =
        fstat(source, &info) == 0 &&
        FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size),
                     info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                     info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec} == executable;
    auto from = static_cast<off_t>(offset);
    for (std::uint32_t left = size; copied && left > 0;) {
        const ssize_t count = copy_file_range(source, &from, target, nullptr, left, 0);
        if (count < 0 && errno == EINTR)
            continue;
        copied = count > 0;
        if (copied)
            left -= static_cast<std::uint32_t>(count);
    }
    close(source);
    // Whatever part was copied goes, so that the caller can write the whole from the start.
    if (!copied && (ftruncate(target, 0) != 0 || lseek(target, 0, SEEK_SET) != 0))
        return false;
    return copied;
}

void CloseFileHandle(FileHandle file) {
    if (file != kNoFile)
        close(static_cast<int>(file));
}

bool ReplaceEntry(const Folder& folder, const char* source, const char* target) {
    return renameat(Fd(folder), source, Fd(folder), target) == 0;
}

bool DeleteEntry(const Folder& folder, const char* name) {
    return unlinkat(Fd(folder), name, 0) == 0;
}

bool IsSharingViolation(std::uint32_t) {
    // POSIX has no share modes, so no open fails because another process holds the file.
    return false;
}

bool IsMissingEntry(std::uint32_t code) {
    return code == ENOENT;
}

std::vector<std::string> FindEntries(const Folder& folder,
                                     std::initializer_list<const char*> prefixes,
                                     std::size_t entriesToRead) {
    std::vector<std::string> names;
    // The listing gets a descriptor of its own, so the folder's stays open and positioned.
    int fd = openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0)
            close(fd);
        return names;
    }
    for (std::size_t read = 0; read < entriesToRead; ++read) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        for (const char* prefix : prefixes)
            if (strncasecmp(name, prefix, std::strlen(prefix)) == 0) {
                names.emplace_back(name);
                break;
            }
    }
    closedir(dir);
    return names;
}

bool FolderUnchangedSince(const Folder& folder, FileHandle file) {
    struct stat folderInfo, fileInfo;
    if (fstat(Fd(folder), &folderInfo) != 0 || fstat(static_cast<int>(file), &fileInfo) != 0)
        return false;
    const timespec& changed = folderInfo.st_mtim;
    const timespec& placed = fileInfo.st_ctim;
    return changed.tv_sec < placed.tv_sec ||
           (changed.tv_sec == placed.tv_sec && changed.tv_nsec <= placed.tv_nsec);
}

std::string UniqueFileTag() {
    static std::atomic<unsigned> sequence{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::to_string(getpid()) + "-" + std::to_string(now.tv_nsec % 1000000) + "-" +
           std::to_string(sequence.fetch_add(1));
}

bool ProcessMayBeRunning(std::uint32_t processId) {
    if (processId == 0 || processId > 0x3FFFFFFF)
        return false;
    // EPERM: the process exists but belongs to another user.
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

bool HoldInUse(const Folder& folder, const char* name, FileHandle file) {
    const int fd = static_cast<int>(file);
    if (flock(fd, LOCK_SH | LOCK_NB) != 0)
        return false;
    // A remover or replacer takes the lock exclusively before it unlinks or renames over the
    // name; a file that lost its name before this lock was taken is not the one at the name.
    return SameFileAsEntry(fd, folder, name);
}

bool ReplaceEntryUnlessInUse(const Folder& folder, const char* source, const char* target) {
    const TakenForChange taken = TakeForChange(folder, target);
    if (taken.inUse)
        return false;
    const bool moved = renameat(Fd(folder), source, Fd(folder), target) == 0;
    const int error = errno;
    if (taken.fd >= 0)
        close(taken.fd);
    errno = error;
    return moved;
}

EntryRemoval DeleteEntryUnlessInUse(const Folder& folder, const char* name) {
    // Another user's file is never this launch's to remove, and looking costs no open.
    struct stat entry;
    if (fstatat(Fd(folder), name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid != geteuid())
        return EntryRemoval::kFailed;
    const TakenForChange taken = TakeForChange(folder, name);
    if (taken.inUse)
        return EntryRemoval::kInUse;
    const bool deleted = unlinkat(Fd(folder), name, 0) == 0;
    const int error = errno;
    if (taken.fd >= 0)
        close(taken.fd);
    errno = error;
    return deleted ? EntryRemoval::kRemoved : EntryRemoval::kFailed;
}

void MarkFolderChanged(const Folder& folder) {
    // Both times now: what write access to the folder allows, also in a shared one.
    futimens(Fd(folder), nullptr);
}

void PauseBriefly() {
    usleep(20 * 1000);
}

} // namespace platform
