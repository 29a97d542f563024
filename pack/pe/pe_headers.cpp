#include "pack/pe/pe_headers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
// Images with more sections than this are not made by any linker we know; refusing them keeps a
// damaged count from sending the reader through a huge table.
constexpr std::uint16_t kMaxSections = 96;

bool IsPowerOfTwo(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

void Fail(const std::string& what) {
    throw PackError("damaged PE image: " + what);
}

} // namespace

bool LooksLikePe(const Bytes& bytes) {
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    const std::uint32_t lfanew = ReadU32(bytes, 0x3c, "DOS header");
    return FitsIn(lfanew, 4, bytes.size()) && std::memcmp(&bytes[lfanew], "PE\0\0", 4) == 0;
}

PeHeaders ParsePeHeaders(const Bytes& bytes) {
    PeHeaders headers;
    if (bytes.size() < 0x40)
        Fail("the DOS header is truncated");
    const std::uint32_t lfanew = ReadU32(bytes, 0x3c, "DOS header");
    if (!FitsIn(lfanew, 24, bytes.size()) || std::memcmp(&bytes[lfanew], "PE\0\0", 4) != 0)
        Fail("the NT headers are truncated or missing");
    headers.coffHeaderOffset = lfanew + 4ull;
    const std::uint64_t coff = headers.coffHeaderOffset;
    const std::uint16_t sectionCount = ReadU16(bytes, coff + 2, "file header");
    headers.pointerToSymbolTable = ReadU32(bytes, coff + 8, "file header");
    headers.numberOfSymbols = ReadU32(bytes, coff + 12, "file header");
    const std::uint16_t optionalSize = ReadU16(bytes, coff + 16, "file header");
    headers.optionalHeaderOffset = coff + 20;
    const std::uint64_t opt = headers.optionalHeaderOffset;

    if (!FitsIn(opt, optionalSize, bytes.size()))
        Fail("the optional header is truncated");
    const std::uint16_t magic = optionalSize >= 2 ? ReadU16(bytes, opt, "optional header") : 0;
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        Fail("the optional header is neither PE32 nor PE32+");
    headers.pe32Plus = magic == kPe32PlusMagic;
    const std::uint64_t countField = headers.pe32Plus ? 108 : 92;
    if (optionalSize < countField + 4)
        Fail("the optional header is too short");
    headers.sectionAlignment = ReadU32(bytes, opt + 32, "optional header");
    headers.fileAlignment = ReadU32(bytes, opt + 36, "optional header");
    headers.sizeOfHeaders = ReadU32(bytes, opt + 60, "optional header");
    headers.subsystem = ReadU16(bytes, opt + 68, "optional header");
    if (!IsPowerOfTwo(headers.fileAlignment) || !IsPowerOfTwo(headers.sectionAlignment) ||
        headers.fileAlignment > headers.sectionAlignment || headers.fileAlignment > 0x10000)
        Fail("the section or file alignment is invalid");

    const std::uint32_t directoryCount = ReadU32(bytes, opt + countField, "optional header");
    headers.dataDirectoryOffset = opt + countField + 4;
    if (directoryCount > 16 || countField + 4 + 8ull * directoryCount > optionalSize)
        Fail("the data directories do not fit in the optional header");
    for (std::uint32_t i = 0; i < directoryCount; ++i) {
        const std::uint64_t at = headers.dataDirectoryOffset + 8ull * i;
        headers.dataDirectories.push_back(
            {ReadU32(bytes, at, "data directory"), ReadU32(bytes, at + 4, "data directory")});
    }

    if (sectionCount == 0 || sectionCount > kMaxSections)
        Fail("the section count " + std::to_string(sectionCount) + " is out of range");
    headers.sectionTableOffset = opt + optionalSize;
    const std::uint64_t tableEnd =
        headers.sectionTableOffset + std::uint64_t{kSectionHeaderSize} * sectionCount;
    if (tableEnd > bytes.size())
        Fail("the section table is truncated");
    if (headers.sizeOfHeaders < tableEnd || headers.sizeOfHeaders > bytes.size())
        Fail("SizeOfHeaders does not cover the section table");

    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = headers.sectionTableOffset + std::uint64_t{kSectionHeaderSize} * i;
        PeSection section;
        std::memcpy(section.name.data(), &bytes[at], 8);
        section.virtualSize = ReadU32(bytes, at + 8, "section header");
        section.virtualAddress = ReadU32(bytes, at + 12, "section header");
        section.sizeOfRawData = ReadU32(bytes, at + 16, "section header");
        section.pointerToRawData = ReadU32(bytes, at + 20, "section header");
        section.characteristics = ReadU32(bytes, at + 36, "section header");
        section.headerOffset = at;
        const std::string name(section.name.data(), strnlen(section.name.data(), 8));
        if (section.sizeOfRawData != 0 &&
            !FitsIn(section.pointerToRawData, section.sizeOfRawData, bytes.size()))
            Fail("section " + name + " lies beyond the end of the file");
        if (section.virtualAddress % headers.sectionAlignment != 0 ||
            std::uint64_t{section.virtualAddress} + section.MappedSize() > 0xffffffffull)
            Fail("section " + name + " has an invalid address");
        if (!headers.sections.empty()) {
            const PeSection& previous = headers.sections.back();
            if (section.virtualAddress <
                previous.virtualAddress + AlignUp(previous.MappedSize(), headers.sectionAlignment))
                Fail("section " + name + " overlaps the section before it");
        }
        headers.sections.push_back(section);
    }
    return headers;
}

const PeSection* PeHeaders::SectionOfRva(std::uint32_t rva) const {
    for (const PeSection& section : sections)
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.MappedSize())
            return &section;
    return nullptr;
}

std::optional<std::uint64_t> PeHeaders::FileOffsetOfRva(std::uint32_t rva,
                                                        std::uint32_t size) const {
    const PeSection* section = SectionOfRva(rva);
    if (!section)
        return std::nullopt;
    const std::uint32_t within = rva - section->virtualAddress;
    const std::uint32_t stored = std::min(section->sizeOfRawData, section->MappedSize());
    if (!FitsIn(within, size, stored))
        return std::nullopt;
    return std::uint64_t{section->pointerToRawData} + within;
}

std::uint64_t PeHeaders::EndOfSectionData() const {
    std::uint64_t end = sizeOfHeaders;
    for (const PeSection& section : sections)
        if (section.sizeOfRawData != 0)
            end = std::max<std::uint64_t>(end, std::uint64_t{section.pointerToRawData} +
                                                   section.sizeOfRawData);
    return end;
}

std::uint32_t ComputePeChecksum(const Bytes& bytes, std::uint64_t checksumOffset) {
    std::uint64_t sum = 0;
    const std::size_t evenLength = bytes.size() & ~std::size_t{1};
    for (std::size_t i = 0; i < evenLength; i += 2) {
        if (i == checksumOffset || i == checksumOffset + 2)
            continue;
        sum += static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8));
        sum = (sum & 0xffff) + (sum >> 16);
    }
    if (bytes.size() & 1) {
        sum += bytes.back();
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint32_t>(sum + bytes.size());
}
