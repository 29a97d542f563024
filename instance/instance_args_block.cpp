#include "instance/instance_args_block.h"

#include <cstring>

namespace {

constexpr std::size_t kCountSize = 4;
constexpr std::size_t kTrailerSize = 5;

void StoreLittleEndian32(std::uint32_t value, unsigned char* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::int32_t LoadLittleEndian32(const unsigned char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

} // namespace

std::vector<unsigned char> BuildInstanceArgsBlock(int argc, const char* const* argv) {
    const int count = argc > 0 ? argc : 0;
    std::size_t size = kInstanceArgsBlockOverhead;
    for (int i = 0; i < count; ++i)
        size += std::strlen(argv[i]) + 1;
    std::vector<unsigned char> block(size, 0);
    StoreLittleEndian32(static_cast<std::uint32_t>(count), block.data());
    std::size_t offset = kCountSize;
    for (int i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(argv[i]);
        std::memcpy(block.data() + offset, argv[i], length);
        offset += length + 1; // the NUL is already there
    }
    return block;
}

bool SplitInstanceArgsBlock(const unsigned char* bytes, std::size_t size,
                            std::vector<const char*>* texts) {
    texts->clear();
    if (bytes == nullptr || size < kInstanceArgsBlockOverhead)
        return false;
    const std::int32_t count = LoadLittleEndian32(bytes);
    // Every text takes at least its NUL, so a count beyond the room left cannot be honest; the
    // check also keeps a hostile count from sizing a huge vector.
    const std::size_t textsEnd = size - kTrailerSize;
    if (count < 0 || static_cast<std::size_t>(count) > textsEnd - kCountSize)
        return false;
    std::vector<const char*> found;
    found.reserve(static_cast<std::size_t>(count));
    std::size_t offset = kCountSize;
    for (std::int32_t i = 0; i < count; ++i) {
        const void* nul = std::memchr(bytes + offset, '\0', textsEnd - offset);
        if (nul == nullptr)
            return false;
        found.push_back(reinterpret_cast<const char*>(bytes + offset));
        offset = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes) + 1;
    }
    *texts = std::move(found);
    return true;
}
