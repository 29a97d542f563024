/*
 * Fetches little-endian numbers and byte ranges of a zip archive from a buffer in memory or from a
 * file. The number readers check their bounds and then go through Copy, which checks nothing
 * itself; Range leaves that check to its caller. For a file, Copy keeps the last block in mutable
 * members, so these const methods change shared state and need outside locking between threads.
 */
#include "pack/jar/archive_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

void RequireInArchive(std::uint64_t size, std::uint64_t at, std::uint64_t count, const char* what) {
    if (!FitsIn(at, count, size))
        throw PackError(std::string("damaged image: ") + what + " lies beyond the end of the file");
}

} // namespace

void ArchiveBytes::Copy(std::uint64_t at, std::size_t size, unsigned char* into) const {
    if (bytes_) {
        std::memcpy(into, bytes_->data() + at, size);
        return;
    }
    // Testing at >= blockAt_ first keeps the unsigned at - blockAt_ from wrapping to a huge
    // offset.
    const bool inBlock = at >= blockAt_ && FitsIn(at - blockAt_, size, block_.size());
    if (!inBlock) {
        if (size > kBlockSize) {
            file_->ReadAt(at, into, size);
            return;
        }
        // A block that starts a little before, so that reads walking backwards (the end record
        // search) stay in it as well.
        const std::uint64_t start = at > kBlockSize / 2 ? at - kBlockSize / 2 : 0;
        block_.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, Size() - start)));
        file_->ReadAt(start, block_.data(), block_.size());
        blockAt_ = start;
    }
    std::memcpy(into, block_.data() + (at - blockAt_), size);
}

std::uint16_t ArchiveBytes::U16(std::uint64_t at, const char* what) const {
    RequireInArchive(Size(), at, 2, what);
    unsigned char field[2];
    Copy(at, sizeof field, field);
    return static_cast<std::uint16_t>(ReadLittleEndian(field, 2));
}

std::uint32_t ArchiveBytes::U32(std::uint64_t at, const char* what) const {
    RequireInArchive(Size(), at, 4, what);
    unsigned char field[4];
    Copy(at, sizeof field, field);
    return static_cast<std::uint32_t>(ReadLittleEndian(field, 4));
}

// The low half comes first: 02 00 00 00 01 00 00 00 reads as 0x100000002. The high half is widened
// before the shift, which 32 bits could not hold.
std::uint64_t ArchiveBytes::U64(std::uint64_t at, const char* what) const {
    return U32(at, what) | std::uint64_t{U32(at + 4, what)} << 32;
}

const unsigned char* ArchiveBytes::Range(std::uint64_t at, std::uint64_t size,
                                         Bytes& scratch) const {
    if (bytes_)
        return bytes_->data() + at;
    scratch.resize(static_cast<std::size_t>(size));
    Copy(at, scratch.size(), scratch.data());
    return scratch.data();
}
