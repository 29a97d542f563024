#include "platform/cache_files.h"

#include "platform/guarded_entry_change.h"
#include "platform/posix/write_fully.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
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

// Opening an entry fails this way when something is there that cannot be held: a link, a
// socket, a file this user may not read.
bool CannotBeHeld(int error) {
    return error == ELOOP || error == EACCES || error == EPERM || error == ENXIO ||
           error == ENODEV || error == EOPNOTSUPP;
}

// How often a changer looks again for the folder's lock, which another launch holds only for
// the moment of one removal.
constexpr int kFolderLockTries = 25;

// The entries of one folder for the guarded steps (platform/guarded_entry_change.h): a file is
// held by flock, shared by the launches that use it, exclusively by one that changes its name.
class FolderEntries {
  public:
    explicit FolderEntries(const Folder& folder) : folder_(folder) {}
    ~FolderEntries() { Release(); }
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    MoveOutcome MoveWithoutReplacing(const char* source, const char* target) {
        if (renameat2(Fd(folder_), source, Fd(folder_), target, RENAME_NOREPLACE) == 0)
            return MoveOutcome::kMoved;
        if (errno == EEXIST)
            return MoveOutcome::kTargetExists;
        if (errno != EINVAL && errno != ENOSYS)
            return MoveOutcome::kFailed;
        // A file system that cannot rename without replacing still makes a link in one step.
        if (linkat(Fd(folder_), source, Fd(folder_), target, 0) != 0)
            return errno == EEXIST ? MoveOutcome::kTargetExists : MoveOutcome::kFailed;
        unlinkat(Fd(folder_), source, 0);
        return MoveOutcome::kMoved;
    }

    TakeOutcome Take(const char* name) {
        Release();
        const int fd = openat(Fd(folder_), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return TakeOutcome::kMissing;
            return CannotBeHeld(errno) ? TakeOutcome::kUnlockable : TakeOutcome::kFailed;
        }
        // A launch holds it (HoldInUse), or it lost its name before the lock was had.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFileAsEntry(fd, folder_, name)) {
            close(fd);
            errno = EBUSY;
            return TakeOutcome::kInUse;
        }
        taken_ = fd;
        return TakeOutcome::kTaken;
    }

    bool ReplaceTaken(const char* source, const char* target) {
        return renameat(Fd(folder_), source, Fd(folder_), target) == 0;
    }

    bool RemoveTaken(const char* name) { return unlinkat(Fd(folder_), name, 0) == 0; }

    void Release() {
        if (taken_ < 0)
            return;
        const int error = errno;
        close(taken_);
        taken_ = -1;
        errno = error;
    }

    // Nobody holds what cannot be opened; but two launches that both saw it must not both
    // remove "it", or the second would remove the file the first put there. The folder's lock
    // makes the second look and the removal one step among launches.
    UnlockableRemoval RemoveUnlockable(const char* name) {
        if (!LockFolder())
            return UnlockableRemoval::kBusy;
        UnlockableRemoval removal = UnlockableRemoval::kChanged;
        const int fd = openat(Fd(folder_), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
        else if (CannotBeHeld(errno))
            removal = unlinkat(Fd(folder_), name, 0) == 0 ? UnlockableRemoval::kRemoved
                                                          : UnlockableRemoval::kFailed;
        else if (errno != ENOENT)
            removal = UnlockableRemoval::kFailed;
        const int error = errno;
        flock(Fd(folder_), LOCK_UN);
        errno = error;
        return removal;
    }

  private:
    bool LockFolder() {
        for (int attempt = 0;; ++attempt) {
            if (flock(Fd(folder_), LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK || attempt == kFolderLockTries) {
                errno = EBUSY;
                return false;
            }
            usleep(2 * 1000);
        }
    }

    const Folder& folder_;
    int taken_ = -1;
};

} // namespace

SystemResult<Folder> OpenFolderByPath(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastSystemFailure();
    return Folder{fd, path};
}

SubfolderOpen OpenOrMakeSubfolder(const Folder& parent, const char* name, FolderAccess access) {
    SubfolderOpen result;
    result.created = mkdirat(Fd(parent), name, 0700) == 0;
    int fd = openat(Fd(parent), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        result.folder = LastSystemFailure();
        return result;
    }
    // Set on the folder just made and opened, never by path: the shared folders open to every
    // user like /tmp (sticky: only a file's owner may remove or rename it), whatever the umask.
    if (result.created)
        fchmod(fd, access == FolderAccess::kShared ? 01777 : 0700);
    result.folder = Folder{fd, parent.path + "/" + name};
    return result;
}

SystemResult<OwnedFile> OpenEntryForChecking(const Folder& folder, const char* name) {
    // No link is followed and a FIFO or device never blocks the open; the caller inspects what
    // was opened and reads only regular files.
    int fd = openat(Fd(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LastSystemFailure();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return OwnedFile(fd);
}

std::int64_t ReadFileAt(FileHandle file, void* buffer, std::uint32_t size, std::int64_t offset) {
    for (;;) {
        ssize_t count = pread(static_cast<int>(file), buffer, size, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

SystemResult<OwnedFile> CreateNewFileIn(const Folder& folder, const char* name) {
    int fd = openat(Fd(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return LastSystemFailure();
    // Every user runs the same cache file, whatever the writer's umask; only its owner writes it.
    fchmod(fd, 0644);
    return OwnedFile(fd);
}

SystemStatus WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size) {
    if (posix::WriteFully(static_cast<int>(file), bytes, size))
        return {};
    return LastSystemFailure();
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
    FolderEntries entries(folder);
    const GuardedOutcome outcome = PlaceGuarded(entries, source, target);
    if (outcome == GuardedOutcome::kInUse)
        errno = EBUSY;
    return outcome == GuardedOutcome::kDone;
}

EntryRemoval DeleteEntryUnlessInUse(const Folder& folder, const char* name) {
    // Another user's file is never this launch's to remove, and looking costs no open.
    struct stat entry;
    if (fstatat(Fd(folder), name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid != geteuid())
        return EntryRemoval::kFailed;
    FolderEntries entries(folder);
    switch (RemoveGuarded(entries, name)) {
    case GuardedOutcome::kDone:
        return EntryRemoval::kRemoved;
    case GuardedOutcome::kInUse:
        return EntryRemoval::kInUse;
    case GuardedOutcome::kFailed:
        break;
    }
    return EntryRemoval::kFailed;
}

void MarkFolderChanged(const Folder& folder) {
    // Both times now: what write access to the folder allows, also in a shared one.
    futimens(Fd(folder), nullptr);
}

void PauseBriefly() {
    usleep(20 * 1000);
}

} // namespace platform
