// The headers of a PE32 or PE32+ image: where they are and the fields the packer reads or changes.
#pragma once

#include "pack/byte_view.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::uint32_t kResourceDirectoryIndex = 2;
inline constexpr std::uint32_t kCertificateDirectoryIndex = 4;
inline constexpr std::uint32_t kDebugDirectoryIndex = 6;
inline constexpr std::uint32_t kSectionHeaderSize = 40;

struct PeSection {
    std::array<char, 8> name{};
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t sizeOfRawData = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t characteristics = 0;
    std::uint64_t headerOffset = 0; // where this header lies in the file

    // The extent in memory: the loader maps max(VirtualSize, SizeOfRawData) when VirtualSize is 0.
    std::uint32_t MappedSize() const { return virtualSize ? virtualSize : sizeOfRawData; }
};

struct DataDirectory {
    std::uint32_t address = 0; // an RVA, except for the certificate table (a file offset)
    std::uint32_t size = 0;
};

struct PeHeaders {
    bool pe32Plus = false;
    std::uint16_t subsystem = 0;        // the optional header's Subsystem field
    std::uint64_t coffHeaderOffset = 0; // the 20-byte file header after "PE\0\0"
    std::uint64_t optionalHeaderOffset = 0;
    std::uint32_t pointerToSymbolTable = 0;
    std::uint32_t numberOfSymbols = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t fileAlignment = 0;
    std::uint32_t sizeOfHeaders = 0;
    std::uint64_t sectionTableOffset = 0;
    std::uint64_t dataDirectoryOffset = 0;
    std::vector<DataDirectory> dataDirectories;
    std::vector<PeSection> sections;

    // Field offsets inside the file, for rewriting.
    std::uint64_t NumberOfSectionsOffset() const { return coffHeaderOffset + 2; }
    std::uint64_t PointerToSymbolTableOffset() const { return coffHeaderOffset + 8; }
    std::uint64_t SizeOfInitializedDataOffset() const { return optionalHeaderOffset + 8; }
    std::uint64_t SizeOfImageOffset() const { return optionalHeaderOffset + 56; }
    std::uint64_t CheckSumOffset() const { return optionalHeaderOffset + 64; }

    DataDirectory Directory(std::uint32_t index) const {
        return index < dataDirectories.size() ? dataDirectories[index] : DataDirectory{};
    }
    // The section whose mapped range holds rva, if any.
    const PeSection* SectionOfRva(std::uint32_t rva) const;
    // The file offset of [rva, rva + size) when the section's raw data holds it whole.
    std::optional<std::uint64_t> FileOffsetOfRva(std::uint32_t rva, std::uint32_t size) const;
    // The end of the furthest section raw data in the file.
    std::uint64_t EndOfSectionData() const;
};

// True when the bytes start like a PE image ("MZ" and a "PE\0\0" signature where e_lfanew points).
bool LooksLikePe(const Bytes& bytes);

// Reads and checks every header; throws PackError describing the first fault.
PeHeaders ParsePeHeaders(const Bytes& bytes);

// The PE checksum of an image: 16-bit one's-complement sum over the file (the checksum field
// taken as zero) plus the file length.
std::uint32_t ComputePeChecksum(const Bytes& bytes, std::uint64_t checksumOffset);
