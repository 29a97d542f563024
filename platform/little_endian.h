// The one little-endian codec: every number the launcher's file formats and its instance records
// store is little-endian, whatever the byte order of the machine that reads it. It sits at the
// bottom of the layers so that the formats and the platform's own records share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The unsigned number of `bytes` bytes (at most 8) at p.
inline std::uint64_t ReadLittleEndian(const unsigned char* p, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

// Writes the low `bytes` bytes of value at p.
inline void StoreLittleEndian(unsigned char* p, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Appends the low `bytes` bytes of value to out.
inline void AppendLittleEndian(std::vector<unsigned char>& out, std::uint64_t value,
                               std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
