/*
 * Opens regular files for reading and builds a replacement beside its target, which a rename then
 * puts in place. A replacement starts with Begin, grows at its end through Append and
 * AppendCopyOf, may be patched by WriteAt, and ends in Commit. Both ways of appending share the
 * descriptor's file position and the appended_ count, from which StartWriteback decides when to
 * push data out early. Without a successful Commit, the destructor's Discard removes what is left.
 */
#include "platform/streamed_file.h"

#include "platform/posix/write_fully.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OwnedFile OpenRegularFileForReading(const char* path) {
    // Non-blocking, so that a FIFO planted where a file is expected cannot hold the reader.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return OwnedFile();
    struct stat status;
    const bool known = fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        // Taken before close, which may overwrite errno.
        const int reason = known ? 0 : errno;
        close(fd);
        errno = reason;
        return OwnedFile();
    }
    return OwnedFile(fd);
}

std::optional<FileStamp> StampOfOpenFile(FileHandle file) {
    struct stat status;
    if (fstat(static_cast<int>(file), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_size),
                     status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec};
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (file_ == kNoFile)
        return;
    // The destructor may run before the caller has read why a write failed, so close and unlink
    // must not change errno.
    const int saved = errno;
    close(static_cast<int>(file_));
    unlink(temporary_.c_str());
    file_ = kNoFile;
    errno = saved;
}

std::string FileReplacement::Begin(const char* path, const char* modeSource) {
    struct stat source;
    // If modeSource cannot be examined, mode_ keeps its default. The bits are applied in Commit,
    // as mkstemp creates the file for its owner alone.
    if (stat(modeSource, &source) == 0)
        mode_ = source.st_mode & 07777;
    path_ = path;
    // The same folder keeps the later rename within one file system; mkstemp writes the chosen
    // name into temporary_.
    temporary_ = path_ + ".partial-XXXXXX";
    const int fd = mkstemp(temporary_.data());
    if (fd < 0)
        return std::string("cannot write beside it: ") + std::strerror(errno);
    file_ = fd;
    return {};
}

namespace {

// Handed to the disk while the writer goes on, so that the flush before the move has little left.
constexpr std::uint64_t kWritebackStep = 8u << 20;

} // namespace

void FileReplacement::StartWriteback() {
    // Two appends of 5 MiB: the first leaves 5 MiB pending and returns, the second makes it 10
    // MiB, which is handed over whole.
    if (appended_ - writebackFrom_ < kWritebackStep)
        return;
#ifdef __linux__
    // Only a head start, so its result is ignored; the fsync in Commit is what must succeed.
    sync_file_range(static_cast<int>(file_), static_cast<off_t>(writebackFrom_),
                    static_cast<off_t>(appended_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
#endif
    writebackFrom_ = appended_;
}

bool FileReplacement::Append(const void* bytes, std::size_t size) {
    if (!posix::WriteFully(static_cast<int>(file_), bytes, size))
        return false;
    appended_ += size;
    StartWriteback();
    return true;
}

// pwrite leaves the file position alone, so the next append still lands at the end and appended_
// stays unchanged.
bool FileReplacement::WriteAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t count =
            pwrite(static_cast<int>(file_), next, size, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        next += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

std::int64_t FileReplacement::AppendCopyOf(FileHandle source, std::uint64_t offset,
                                           std::uint64_t size) {
    auto from = static_cast<off_t>(offset);
    std::uint64_t copied = 0;
    while (copied < size) {
        const std::uint64_t left = size - copied;
        // The null offset makes the copy write at file_'s own position and advance it, as Append
        // does. Pieces of at most 8 MiB let StartWriteback run in between: 20 MiB takes at least
        // three rounds.
        const ssize_t count =
            copy_file_range(static_cast<int>(source), &from, static_cast<int>(file_), nullptr,
                            left < kWritebackStep ? left : kWritebackStep, 0);
        if (count < 0 && errno == EINTR)
            continue;
        // Kernels and file systems without the call refuse it before copying anything.
        if (count < 0 && copied == 0 &&
            (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP))
            return 0;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        copied += static_cast<std::uint64_t>(count);
        appended_ += static_cast<std::uint64_t>(count);
        StartWriteback();
    }
    return static_cast<std::int64_t>(copied);
}

std::string FileReplacement::Commit() {
    const int fd = static_cast<int>(file_);
    // The data must be on disk before the rename, or a crash could leave path naming an incomplete
    // file.
    if (fchmod(fd, static_cast<mode_t>(mode_)) != 0 || fsync(fd) != 0) {
        const std::string reason = std::strerror(errno);
        Discard();
        return reason;
    }
    close(fd);
    // Discard does nothing from here on, so the failures below unlink the temporary file
    // themselves.
    file_ = kNoFile;
    // Checked again right before the move, which would replace whatever stands there.
    if (const std::string other = NonRegularFileAt(path_.c_str()); !other.empty()) {
        unlink(temporary_.c_str());
        return "it is " + other + ", not a regular file";
    }
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        unlink(temporary_.c_str());
        return reason;
    }
    return {};
}

} // namespace platform
