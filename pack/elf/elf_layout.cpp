#include "pack/elf/elf_layout.h"

#include "pack/output_sink.h"
#include "pack/resource_data_writer.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::uint32_t kProgBits = 1; // SHT_PROGBITS
constexpr std::uint32_t kStringTable = 3;
constexpr std::uint64_t kCatalogueAlignment = 8;
constexpr std::string_view kNameTableName = ".shstrtab";
// Beyond this the section count moves into the first section header, which no launcher needs.
constexpr std::size_t kMostSections = 0xFF00;

void AlignTo(Bytes& out, std::uint64_t alignment) {
    // A page is the most any section asks for that matters in the file.
    alignment = std::clamp<std::uint64_t>(alignment, 1, 4096);
    out.resize((out.size() + alignment - 1) / alignment * alignment, 0);
}

std::uint64_t ReadU64(const Bytes& bytes, std::uint64_t offset, const char* what) {
    RequireRange(bytes, offset, 8, what);
    return ReadLittleEndian(&bytes[offset], 8);
}

bool IsNameTable(const elf::SectionTable& table, std::size_t index) {
    return index != 0 && index == table.nameTableIndex;
}

// Appends name to a string table (a NUL first where the table is empty); returns its offset.
std::uint32_t AddName(Bytes& names, std::string_view name) {
    if (names.empty())
        names.push_back(0);
    const std::uint32_t offset = static_cast<std::uint32_t>(names.size());
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
    return offset;
}

} // namespace

ElfLayout ReadElfLayout(const Bytes& file) {
    std::optional<elf::SectionTable> table = elf::ReadSectionTable(file.data(), file.size());
    if (!table)
        throw PackError("the launcher's section header table is damaged");
    ElfLayout layout;
    layout.table = std::move(*table);

    std::uint64_t loadedEnd = elf::kFileHeaderSize;
    const std::uint64_t programTable = ReadU64(file, 32, "the program header table's offset");
    const std::uint64_t programCount = ReadU16(file, 56, "the program header count");
    if (programCount > 0) {
        // The writer changes the file header's section table fields, which must not be part
        // of a program header.
        if (ReadU16(file, 54, "the program header size") != elf::kProgramHeaderSize ||
            programTable < elf::kFileHeaderSize)
            throw PackError("the launcher's program headers are damaged");
        RequireRange(file, programTable, programCount * elf::kProgramHeaderSize,
                     "the program header table");
        loadedEnd = std::max(loadedEnd, programTable + programCount * elf::kProgramHeaderSize);
    }
    for (std::uint64_t i = 0; i < programCount; ++i) {
        const std::uint64_t header = programTable + i * elf::kProgramHeaderSize;
        const std::uint64_t offset = ReadU64(file, header + 8, "a segment's offset");
        const std::uint64_t size = ReadU64(file, header + 32, "a segment's size");
        RequireRange(file, offset, size, "a segment");
        if (size > 0)
            loadedEnd = std::max(loadedEnd, offset + size);
    }

    std::vector<elf::SectionHeader>& sections = layout.table.sections;
    // The section the launcher reads its catalogue from: the first of that name.
    if (const elf::SectionHeader* found =
            elf::FindSection(file.data(), layout.table, catalogue::kCatalogueSectionName))
        if (!IsNameTable(layout.table, static_cast<std::size_t>(found - sections.data())))
            layout.catalogueIndex = static_cast<std::size_t>(found - sections.data());
    const auto madeAnew = [&](std::size_t index) {
        return index == 0 || IsNameTable(layout.table, index) || index == layout.catalogueIndex;
    };
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const elf::SectionHeader& section = sections[i];
        if (section.FileSize() > 0)
            RequireRange(file, section.offset, section.FileSize(), "a section");
        if (!madeAnew(i) && section.FileSize() > 0 && (section.flags & elf::kSectionAllocated))
            loadedEnd = std::max(loadedEnd, section.offset + section.FileSize());
    }
    // A section that begins among the kept bytes and ends after them is kept whole.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const elf::SectionHeader& section = sections[i];
            const std::uint64_t end = section.offset + section.FileSize();
            if (!madeAnew(i) && section.FileSize() > 0 && section.offset < loadedEnd &&
                end > loadedEnd) {
                loadedEnd = end;
                grew = true;
            }
        }
    }
    layout.movedContents.resize(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const elf::SectionHeader& section = sections[i];
        if (!madeAnew(i) && section.FileSize() > 0 && section.offset >= loadedEnd)
            layout.movedContents[i].assign(file.begin() + section.offset,
                                           file.begin() + section.offset + section.FileSize());
    }
    if (!sections.empty() && layout.table.nameTableIndex != 0) {
        // The old names stay the start of the new name table, so every section keeps its name.
        const elf::SectionHeader& names = sections[layout.table.nameTableIndex];
        layout.movedContents[layout.table.nameTableIndex].assign(
            file.begin() + names.offset, file.begin() + names.offset + names.FileSize());
    }
    layout.loaded.assign(file.begin(), file.begin() + loadedEnd);
    return layout;
}

void WriteElfWithCatalogue(const ElfLayout& layout, const std::vector<CatalogueResource>& resources,
                           ResourceDataWriter& data) {
    std::vector<catalogue::EntryBytes> entries;
    for (const CatalogueResource& resource : resources)
        entries.push_back(resource.entry);
    std::vector<elf::SectionHeader> sections = layout.table.sections;
    std::uint16_t nameTableIndex = layout.table.nameTableIndex;
    Bytes names;
    // The null section every table starts with: all zero (no launcher needs the counts of a
    // very large table that it may otherwise hold).
    if (sections.empty())
        sections.emplace_back();
    sections[0] = elf::SectionHeader{};
    if (nameTableIndex == 0) {
        nameTableIndex = static_cast<std::uint16_t>(sections.size());
        elf::SectionHeader table;
        table.type = kStringTable;
        table.alignment = 1;
        sections.push_back(table);
        sections[nameTableIndex].name = AddName(names, kNameTableName);
    } else {
        names = layout.movedContents[nameTableIndex];
        if (!names.empty() && names.back() != 0)
            names.push_back(0); // so that the last name cannot run into the one added
    }
    // A name outside the old table named nothing; it must not come to name what is added, so it
    // becomes the empty name (a NUL byte the table holds: its first, or the one at its end).
    const std::size_t oldNames = nameTableIndex == layout.table.nameTableIndex ? names.size() : 0;
    const std::uint32_t emptyName = oldNames > 0 ? static_cast<std::uint32_t>(oldNames - 1) : 0;
    for (std::size_t i = 0; i < layout.table.sections.size(); ++i)
        if (sections[i].name >= oldNames)
            sections[i].name = emptyName;
    std::size_t catalogueIndex = layout.catalogueIndex.value_or(sections.size());
    if (!layout.catalogueIndex) {
        elf::SectionHeader section;
        section.name = AddName(names, catalogue::kCatalogueSectionName);
        sections.push_back(section);
    }
    if (sections.size() >= kMostSections)
        throw PackError("the launcher has too many sections");

    // The kept parts and the moved sections are held; the catalogue's data follows them from
    // memory or from the files it stays in, then the tables made from its sizes.
    Bytes out(layout.loaded.begin(), layout.loaded.end());

    // The moved sections in their order in the file, each at its alignment.
    std::vector<std::size_t> moved;
    for (std::size_t i = 0; i < layout.movedContents.size(); ++i)
        if (!layout.movedContents[i].empty() && i != layout.table.nameTableIndex)
            moved.push_back(i);
    std::sort(moved.begin(), moved.end(), [&](std::size_t a, std::size_t b) {
        return sections[a].offset < sections[b].offset;
    });
    for (std::size_t i : moved) {
        AlignTo(out, sections[i].alignment);
        sections[i].offset = out.size();
        out.insert(out.end(), layout.movedContents[i].begin(), layout.movedContents[i].end());
    }

    AlignTo(out, kCatalogueAlignment);
    OutputSink& sink = data.Sink();
    const std::uint64_t start = sink.Size();
    const std::uint64_t catalogueOffset = out.size();
    sink.Append(out);
    // Offsets from the section's start, as the catalogue section holds them.
    std::vector<std::uint64_t> offsets;
    for (const CatalogueResource& resource : resources) {
        offsets.push_back(sink.Size() - start - catalogueOffset);
        data.Write(*resource.resource);
    }
    const std::uint64_t directoryOffset = sink.Size() - start - catalogueOffset;
    Bytes tail;
    catalogue::AppendDirectoryAndTrailer(tail, 0, directoryOffset, entries, offsets);
    const std::uint64_t tailStart = sink.Size() - start;
    // The tail's bytes at the file offsets they will have.
    const auto fileSize = [&] { return tailStart + tail.size(); };
    elf::SectionHeader& catalogueSection = sections[catalogueIndex];
    catalogueSection.type = kProgBits;
    catalogueSection.flags = 0;
    catalogueSection.address = 0;
    catalogueSection.offset = catalogueOffset;
    catalogueSection.size = fileSize() - catalogueOffset;
    catalogueSection.link = catalogueSection.info = 0;
    catalogueSection.alignment = kCatalogueAlignment;
    catalogueSection.entrySize = 0;

    sections[nameTableIndex].offset = fileSize();
    sections[nameTableIndex].size = names.size();
    tail.insert(tail.end(), names.begin(), names.end());

    tail.resize(tail.size() + (AlignUp(fileSize(), 8) - fileSize()), 0);
    const std::uint64_t tableOffset = fileSize();
    for (const elf::SectionHeader& section : sections)
        elf::AppendSectionHeader(tail, section);

    for (std::uint64_t& offset : offsets)
        offset += catalogueOffset;
    catalogue::AppendDirectoryAndTrailer(tail, catalogueOffset, fileSize(), entries, offsets);
    sink.Append(tail);

    // The file header's section table fields, known now.
    unsigned char fields[24] = {};
    std::copy(out.begin() + 40, out.begin() + 64, fields);
    StoreLittleEndian(&fields[0], tableOffset, 8);
    StoreLittleEndian(&fields[18], elf::kSectionHeaderSize, 2);
    StoreLittleEndian(&fields[20], sections.size(), 2);
    StoreLittleEndian(&fields[22], nameTableIndex, 2);
    sink.Overwrite(start + 40, fields, sizeof fields);
}
