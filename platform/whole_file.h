// Files that appear whole or not at all, for tools that write them (the packer).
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

// Writes the bytes beside path under a temporary name, flushes them to disk and moves the file
// into place, so that path appears whole or not at all (a path that names something other than
// a regular file is refused); where the platform has permission bits,
// the new file gets those of modeSource. Returns an empty text on success, else the reason (the
// temporary file is then gone).
std::string ReplaceFileWhole(const char* path, const void* bytes, std::size_t size,
                             const char* modeSource);

} // namespace platform
