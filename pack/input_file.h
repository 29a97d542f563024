// A file the packer reads from while it writes its output: the payload stays there instead of
// in memory, and every read is checked against the state in which the file was opened.
#pragma once

#include "platform/streamed_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class InputFile {
  public:
    // Opens a regular file (no FIFO, device or folder, checked on the open handle); throws
    // PackError naming the file when it cannot be read.
    static std::shared_ptr<const InputFile> Open(const std::string& path);

    const std::string& Path() const { return path_; }
    std::uint64_t Size() const { return stamp_.size; }
    platform::FileHandle Handle() const { return file_.Get(); }

    // Exactly size bytes from offset on; throws PackError when they cannot be read or the file
    // has become shorter.
    void ReadAt(std::uint64_t offset, unsigned char* into, std::size_t size) const;
    // Throws PackError when the file is no longer as it was opened (grown, shrunk or written),
    // so that what was read from it before and after belongs to one state of it.
    void RequireUnchanged() const;

    [[noreturn]] void FailChanged() const;
    [[noreturn]] void FailReading() const;

  private:
    InputFile(std::string path, platform::OwnedFile file, platform::FileStamp stamp)
        : path_(std::move(path)), file_(std::move(file)), stamp_(stamp) {}

    std::string path_;
    platform::OwnedFile file_;
    platform::FileStamp stamp_;
};
