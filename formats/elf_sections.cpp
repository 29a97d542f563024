#include "formats/elf_sections.h"

#include "platform/little_endian.h"

#include <cstring>

namespace elf {

bool IsElf64LittleEndian(const unsigned char* file, std::size_t size) {
    return size >= kFileHeaderSize &&
           std::memcmp(file,
                       "\x7f"
                       "ELF",
                       4) == 0 &&
           file[4] == 2 && file[5] == 1;
}

SectionHeader ReadSectionHeader(const unsigned char* at) {
    SectionHeader section;
    section.name = static_cast<std::uint32_t>(ReadLittleEndian(at, 4));
    section.type = static_cast<std::uint32_t>(ReadLittleEndian(at + 4, 4));
    section.flags = ReadLittleEndian(at + 8, 8);
    section.address = ReadLittleEndian(at + 16, 8);
    section.offset = ReadLittleEndian(at + 24, 8);
    section.size = ReadLittleEndian(at + 32, 8);
    section.link = static_cast<std::uint32_t>(ReadLittleEndian(at + 40, 4));
    section.info = static_cast<std::uint32_t>(ReadLittleEndian(at + 44, 4));
    section.alignment = ReadLittleEndian(at + 48, 8);
    section.entrySize = ReadLittleEndian(at + 56, 8);
    return section;
}

void AppendSectionHeader(std::vector<unsigned char>& out, const SectionHeader& section) {
    AppendLittleEndian(out, section.name, 4);
    AppendLittleEndian(out, section.type, 4);
    AppendLittleEndian(out, section.flags, 8);
    AppendLittleEndian(out, section.address, 8);
    AppendLittleEndian(out, section.offset, 8);
    AppendLittleEndian(out, section.size, 8);
    AppendLittleEndian(out, section.link, 4);
    AppendLittleEndian(out, section.info, 4);
    AppendLittleEndian(out, section.alignment, 8);
    AppendLittleEndian(out, section.entrySize, 8);
}

std::optional<SectionTable> ReadSectionTable(const unsigned char* file, std::size_t size) {
    if (!IsElf64LittleEndian(file, size))
        return std::nullopt;
    const std::uint64_t tableOffset = ReadLittleEndian(file + 40, 8);
    const std::uint64_t entrySize = ReadLittleEndian(file + 58, 2);
    const std::uint64_t count = ReadLittleEndian(file + 60, 2);
    SectionTable table;
    table.nameTableIndex = static_cast<std::uint16_t>(ReadLittleEndian(file + 62, 2));
    if (tableOffset == 0 && count == 0) {
        // Without sections there is no name table, whatever index the header names.
        table.nameTableIndex = 0;
        return table;
    }
    // A count of 0 beside a table means more than 65279 sections (the count moves into the
    // first entry), which no launcher has; it is read as a table that does not fit.
    if (entrySize != kSectionHeaderSize || count == 0 || tableOffset > size ||
        count * kSectionHeaderSize > size - tableOffset || table.nameTableIndex >= count)
        return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i)
        table.sections.push_back(ReadSectionHeader(file + tableOffset + i * kSectionHeaderSize));
    const SectionHeader& names = table.sections[table.nameTableIndex];
    if (names.offset > size || names.FileSize() > size - names.offset)
        return std::nullopt;
    return table;
}

std::optional<std::string_view> SectionName(const unsigned char* file, const SectionTable& table,
                                            const SectionHeader& section) {
    if (table.sections.empty())
        return std::nullopt;
    const SectionHeader& names = table.sections[table.nameTableIndex];
    if (section.name >= names.FileSize())
        return std::nullopt;
    const char* start = reinterpret_cast<const char*>(file + names.offset + section.name);
    const void* end = std::memchr(start, '\0', names.FileSize() - section.name);
    if (end == nullptr)
        return std::nullopt;
    return std::string_view(start, static_cast<const char*>(end) - start);
}

const SectionHeader* FindSection(const unsigned char* file, const SectionTable& table,
                                 std::string_view name) {
    // Entry 0 is the null section (or holds the counts of a very large table): never a section.
    for (std::size_t i = 1; i < table.sections.size(); ++i)
        if (SectionName(file, table, table.sections[i]) == name)
            return &table.sections[i];
    return nullptr;
}

} // namespace elf
