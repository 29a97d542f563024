// What stands at a path, for tools that write files whole or not at all (the packer: see
// streamed_file.h for the writing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The size of a regular file, or -1 when path names none.
std::int64_t RegularFileSize(const char* path);

// What stands at path when it is something other than a regular file ("a FIFO", "a device",
// "a folder", ...), so that writing there would replace it; empty when path names a regular
// file or nothing.
std::string NonRegularFileAt(const char* path);

// Whether both paths lead to one and the same file (after links, whatever the names): the same
// device and file number. False when either names nothing.
bool SameFile(const char* a, const char* b);

} // namespace platform
