// A Java archive ends with its central directory: the name, sizes, time and CRC-32 of every entry,
// then the end record. Two archives whose directories match byte for byte hold the same entries
// (short of a CRC-32 collision), which a launch can tell by reading that tail alone.
#pragma once

#include <cstdint>
#include <optional>

// Where the central directory of the archive in bytes begins, as its end record in the last bytes
// tells; none when the bytes end in no such record (or in the record of a ZIP64 archive, whose
// numbers stand elsewhere), so that only the whole tells two archives apart.
std::optional<std::uint32_t> ArchiveDirectoryOffset(const unsigned char* bytes, std::uint32_t size);
