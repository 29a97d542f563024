// Files that tools read at any offset and write piece by piece, so that a large payload passes
// through a window of memory instead of being held whole (the packer).
#pragma once

#include "platform/cache_files.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What tells one state of a file from another: its size and its modification and change times.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// Opens a regular file for reading, checked on the open handle; a FIFO is never waited on.
// kNoFile on failure, the reason in the last system error (none when the path names something
// other than a regular file).
OwnedFile OpenRegularFileForReading(const char* path);
std::optional<FileStamp> StampOfOpenFile(FileHandle file);

// A file written beside path under a temporary name and moved into place only when whole, so
// that path appears whole or not at all. Unless Commit succeeds, the temporary file is removed
// when the replacement goes. The functions that fail leave the reason in the last system error.
class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Creates the temporary file; where the platform has permission bits the file gets those of
    // modeSource. An empty text on success, else the reason.
    std::string Begin(const char* path, const char* modeSource);
    bool Append(const void* bytes, std::size_t size);
    // Writes over bytes already written.
    bool WriteAt(std::uint64_t offset, const void* bytes, std::size_t size);
    // Appends size bytes of source from offset on inside the kernel where the platform can.
    // Returns the bytes copied (fewer when the source ends early), -1 when the copy failed, and
    // 0 with nothing written when this platform or file system cannot copy so.
    std::int64_t AppendCopyOf(FileHandle source, std::uint64_t offset, std::uint64_t size);
    // Whether AppendCopyOf can copy inside the kernel on this platform at all.
#ifdef __linux__
    static constexpr bool kCopiesInKernel = true;
#else
    static constexpr bool kCopiesInKernel = false;
#endif
    // Flushes the file to disk and moves it into place (a path that names something other than a
    // regular file by then is refused). An empty text on success, else the reason.
    std::string Commit();

  private:
    void Discard();
    void StartWriteback();

    std::string path_;
    std::string temporary_;
    FileHandle file_ = kNoFile;
    std::uint32_t mode_ = 0755;
    std::uint64_t appended_ = 0;
    std::uint64_t writebackFrom_ = 0; // what is appended before has been handed to the disk
};

} // namespace platform
