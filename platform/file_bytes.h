// Reading a few bytes of a file: a library's header, a runtime's release file, a folder listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Up to maxSize bytes of a regular file from offset on (fewer at its end). Nothing when the path
// names no regular file or it cannot be read. A FIFO or device is refused without waiting on it.
std::optional<std::string> ReadFileBytes(const char* path, std::uint64_t offset,
                                         std::size_t maxSize);
// The same as bytes, read straight into the vector that the packer keeps for its inputs.
std::optional<std::vector<unsigned char>> ReadFileByteVector(const char* path, std::uint64_t offset,
                                                             std::size_t maxSize);

struct FolderEntry {
    std::string name;
    bool isFolder = false; // after following a link
};

// The entries of a folder without "." and "..", in no particular order; nothing when the path
// names no folder that can be listed. Names the launcher's texts cannot hold are left out.
std::optional<std::vector<FolderEntry>> ListFolder(const char* path);

// The full path of an existing file or folder with links resolved; nothing when it does not exist.
std::optional<std::string> ResolvedPath(const char* path);

} // namespace platform
