#include "platform/file_bytes.h"

namespace platform {

std::optional<std::string> ReadFileBytes(const char* path, std::uint64_t offset,
                                         std::size_t maxSize) {
    std::optional<std::vector<unsigned char>> bytes = ReadFileByteVector(path, offset, maxSize);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace platform
