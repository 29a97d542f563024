#include "pack/file_io.h"

#include "pack/launcher_format.h"

#include "platform/file_bytes.h"
#include "platform/file_status.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    // Only a regular file's bytes, checked on the open handle: a FIFO at the path would hold the
    // packer for good, and a device such as /dev/zero would fill its memory.
    errno = 0;
    const std::int64_t size = platform::RegularFileSize(path.c_str());
    if (size >= 0 && static_cast<std::uint64_t>(size) >= SIZE_MAX)
        throw PackError("cannot read " + path + ": it is too large");
    std::optional<std::vector<unsigned char>> bytes;
    if (size >= 0)
        bytes = platform::ReadFileByteVector(path.c_str(), 0, static_cast<std::size_t>(size) + 1);
    const int reason = errno;
    if (!bytes) {
        const bool exists = size >= 0 || platform::PathHasFileStatus(path.c_str());
        throw PackError("cannot read " + path + ": " +
                        (reason != 0 ? std::strerror(reason)
                         : exists    ? "it is no regular file"
                                     : std::strerror(ENOENT)));
    }
    // One byte more than the size was asked for, so that a file that grows is noticed as well.
    if (bytes->size() != static_cast<std::uint64_t>(size))
        throw PackError("cannot read " + path + ": it changed while it was read");
    return std::move(*bytes);
}

void RequireRegularFileOrNothing(const std::string& path) {
    if (const std::string other = platform::NonRegularFileAt(path.c_str()); !other.empty())
        throw PackError("OUTPUT " + path + " is " + other +
                        "; the packer writes a regular file or nothing");
}
