// Small PE images made in memory for the packer's unit tests: a DOS header, the NT headers,
// the given sections laid out one after another, and optional bytes after the last section.
#pragma once

#include "pack/byte_view.h"
#include "pack/pe/pe_headers.h"
#include "pack/pe/pe_resource_directory.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pack_test {

constexpr std::uint32_t kLfanew = 0x40;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;

struct TestSection {
    std::string name;
    Bytes raw;
    std::uint32_t virtualSize = 0; // 0: the raw size
};

struct TestImage {
    bool pe32Plus = true;
    std::vector<TestSection> sections;
    std::map<std::uint32_t, DataDirectory> directories;
    std::uint32_t sizeOfHeaders = 0x400;
    Bytes trailer;                 // bytes after the last section's data
    bool trailerIsSymbols = false; // PointerToSymbolTable points at the trailer
    int resourceSection = -1;      // the index whose section becomes data directory 2
};

inline std::uint32_t OptionalHeaderSize(bool pe32Plus) {
    return pe32Plus ? 240 : 224;
}

inline std::uint32_t SectionVa(std::size_t index) {
    return kSectionAlignment * static_cast<std::uint32_t>(index + 1);
}

inline Bytes BuildImage(const TestImage& layout) {
    Bytes out(layout.sizeOfHeaders, 0);
    out[0] = 'M';
    out[1] = 'Z';
    WriteU32(out, 0x3c, kLfanew);
    std::memcpy(&out[kLfanew], "PE\0\0", 4);
    const std::uint32_t coff = kLfanew + 4;
    WriteU16(out, coff, layout.pe32Plus ? 0x8664 : 0x14c);
    WriteU16(out, coff + 2, static_cast<std::uint16_t>(layout.sections.size()));
    WriteU16(out, coff + 16, static_cast<std::uint16_t>(OptionalHeaderSize(layout.pe32Plus)));
    WriteU16(out, coff + 18, 0x0102);
    const std::uint32_t opt = coff + 20;
    WriteU16(out, opt, layout.pe32Plus ? 0x20b : 0x10b);
    WriteU32(out, opt + 8, 0x1000); // SizeOfInitializedData
    WriteU32(out, opt + 32, kSectionAlignment);
    WriteU32(out, opt + 36, kFileAlignment);
    WriteU32(out, opt + 56, SectionVa(layout.sections.size()));
    WriteU32(out, opt + 60, layout.sizeOfHeaders);
    const std::uint32_t count = layout.pe32Plus ? 108 : 92;
    WriteU32(out, opt + count, 16);
    const std::uint32_t dirs = opt + count + 4;
    std::map<std::uint32_t, DataDirectory> directories = layout.directories;
    if (layout.resourceSection >= 0)
        directories[2] = {
            SectionVa(layout.resourceSection),
            static_cast<std::uint32_t>(layout.sections[layout.resourceSection].raw.size())};
    const std::uint32_t table = opt + OptionalHeaderSize(layout.pe32Plus);
    std::uint32_t fileOffset = layout.sizeOfHeaders;
    for (std::size_t i = 0; i < layout.sections.size(); ++i) {
        const TestSection& section = layout.sections[i];
        const std::uint32_t header = table + 40 * static_cast<std::uint32_t>(i);
        std::memcpy(&out[header], section.name.data(),
                    std::min<std::size_t>(8, section.name.size()));
        const auto rawSize =
            static_cast<std::uint32_t>(AlignUp(section.raw.size(), kFileAlignment));
        WriteU32(out, header + 8,
                 section.virtualSize ? section.virtualSize
                                     : static_cast<std::uint32_t>(section.raw.size()));
        WriteU32(out, header + 12, SectionVa(i));
        WriteU32(out, header + 16, rawSize);
        WriteU32(out, header + 20, fileOffset);
        WriteU32(out, header + 36, 0x40000040);
        out.resize(fileOffset + rawSize, 0);
        std::copy(section.raw.begin(), section.raw.end(), out.begin() + fileOffset);
        fileOffset += rawSize;
    }
    if (layout.trailerIsSymbols)
        WriteU32(out, coff + 8, fileOffset);
    out.insert(out.end(), layout.trailer.begin(), layout.trailer.end());
    for (const auto& [index, entry] : directories) {
        WriteU32(out, dirs + 8 * index, entry.address);
        WriteU32(out, dirs + 8 * index + 4, entry.size);
    }
    return out;
}

inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Resource TextResource(const char* type, std::uint32_t id, const std::string& text,
                             std::uint16_t language = 1033) {
    return {ResourceName::Text(type), ResourceName::Number(id), language, TextBytes(text)};
}

// An image whose resource section (at index resourceIndex among "filler" sections) holds the
// given resources; filler sections are 0x200 bytes of code.
inline TestImage ImageWithResources(const ResourceList& resources, bool pe32Plus,
                                    bool resourcesLast) {
    TestImage layout;
    layout.pe32Plus = pe32Plus;
    layout.sections.push_back({".text", Bytes(0x200, 0xcc)});
    layout.sections.push_back({".rsrc", BuildResourceDirectory(resources, SectionVa(1))});
    layout.resourceSection = 1;
    if (!resourcesLast)
        layout.sections.push_back({".reloc", Bytes(0x40, 0x11)});
    return layout;
}

// Why OpenLauncherImage refuses the bytes; empty when it reads them.
inline std::string RefusalOf(const Bytes& bytes) {
    try {
        OpenLauncherImage(bytes);
    } catch (const PackError& error) {
        return error.what();
    }
    return {};
}

} // namespace pack_test
