// Little-endian access to a byte buffer; every read is bounds-checked, so a damaged file becomes
// a PackError naming what was being read instead of an overrun.
#pragma once

#include "platform/little_endian.h"
#include "pack/launcher_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// True when [offset, offset + size) lies inside a buffer of the given length (no wrap-around).
inline bool FitsIn(std::uint64_t offset, std::uint64_t size, std::uint64_t length) {
    return offset <= length && size <= length - offset;
}

inline void RequireRange(const Bytes& bytes, std::uint64_t offset, std::uint64_t size,
                         const char* what) {
    if (!FitsIn(offset, size, bytes.size()))
        throw PackError(std::string("damaged image: ") + what + " lies beyond the end of the file");
}

inline std::uint16_t ReadU16(const Bytes& bytes, std::uint64_t offset, const char* what) {
    RequireRange(bytes, offset, 2, what);
    return static_cast<std::uint16_t>(ReadLittleEndian(&bytes[offset], 2));
}

inline std::uint32_t ReadU32(const Bytes& bytes, std::uint64_t offset, const char* what) {
    RequireRange(bytes, offset, 4, what);
    return static_cast<std::uint32_t>(ReadLittleEndian(&bytes[offset], 4));
}

// Writes into space that the caller has already sized.
inline void WriteU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset + 1);
    StoreLittleEndian(&bytes[offset], value, 2);
}

inline void WriteU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    bytes.at(offset + 3);
    StoreLittleEndian(&bytes[offset], value, 4);
}

inline std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}
