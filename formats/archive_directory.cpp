#include "formats/archive_directory.h"

#include "platform/little_endian.h"

namespace {

constexpr std::uint32_t kEndRecordSize = 22;
constexpr std::uint32_t kLongestComment = 0xFFFF;
constexpr unsigned char kEndSignature[] = {'P', 'K', 5, 6};

bool IsEndRecordAt(const unsigned char* bytes, std::uint32_t size, std::uint32_t at) {
    const unsigned char* record = bytes + at;
    for (std::uint32_t i = 0; i < sizeof kEndSignature; ++i)
        if (record[i] != kEndSignature[i])
            return false;
    // The archive comment fills the rest exactly.
    return ReadLittleEndian(record + 20, 2) == size - at - kEndRecordSize;
}

} // namespace

std::optional<std::uint32_t> ArchiveDirectoryOffset(const unsigned char* bytes,
                                                    std::uint32_t size) {
    if (bytes == nullptr || size < kEndRecordSize)
        return std::nullopt;
    const std::uint32_t last = size - kEndRecordSize;
    const std::uint32_t first = last > kLongestComment ? last - kLongestComment : 0;
    for (std::uint32_t at = last + 1; at-- > first;) {
        if (!IsEndRecordAt(bytes, size, at))
            continue;
        const std::uint64_t directorySize = ReadLittleEndian(bytes + at + 12, 4);
        const std::uint64_t directoryOffset = ReadLittleEndian(bytes + at + 16, 4);
        if (directoryOffset == 0xFFFFFFFF || directoryOffset + directorySize > at)
            return std::nullopt;
        return static_cast<std::uint32_t>(directoryOffset);
    }
    return std::nullopt;
}
