// The section header table of a 64-bit little-endian ELF file: enough to find a section by name,
// which the Linux launcher's resource catalogue lives in, and for the packer to rewrite the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace elf {

inline constexpr std::size_t kFileHeaderSize = 64;
inline constexpr std::size_t kSectionHeaderSize = 64;
inline constexpr std::size_t kProgramHeaderSize = 56;
inline constexpr std::uint32_t kSectionNoBits = 8;    // SHT_NOBITS: takes no room in the file
inline constexpr std::uint64_t kSectionAllocated = 2; // SHF_ALLOC: part of the loaded image

struct SectionHeader {
    std::uint32_t name = 0; // offset of the name in the section name table
    std::uint32_t type = 0;
    std::uint64_t flags = 0;
    std::uint64_t address = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
    std::uint64_t alignment = 0;
    std::uint64_t entrySize = 0;

    // The bytes the section takes in the file: none for SHT_NOBITS.
    std::uint64_t FileSize() const { return type == kSectionNoBits ? 0 : size; }
};

struct SectionTable {
    std::vector<SectionHeader> sections;
    std::uint16_t nameTableIndex = 0; // e_shstrndx
};

// Whether the bytes start with the header of a 64-bit little-endian ELF file.
bool IsElf64LittleEndian(const unsigned char* file, std::size_t size);

// The file's section header table. An empty table when the file has none (e_shoff 0);
// std::nullopt when the table, its entries or its name table do not fit the file.
std::optional<SectionTable> ReadSectionTable(const unsigned char* file, std::size_t size);

// The name of a section; std::nullopt when it does not lie within the name table.
std::optional<std::string_view> SectionName(const unsigned char* file, const SectionTable& table,
                                            const SectionHeader& section);

// The first section of that name (after the null section 0), or null.
const SectionHeader* FindSection(const unsigned char* file, const SectionTable& table,
                                 std::string_view name);

SectionHeader ReadSectionHeader(const unsigned char* at);
void AppendSectionHeader(std::vector<unsigned char>& out, const SectionHeader& section);

} // namespace elf
