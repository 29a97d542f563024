#include "formats/appended_catalogue.h"

#include "formats/elf_sections.h"
#include "platform/little_endian.h"

#include <cstring>

namespace catalogue {

std::optional<CatalogueView> ParseCatalogue(const unsigned char* file, std::size_t fileSize) {
    return ParseCatalogueTail(file, 0, fileSize);
}

std::optional<std::uint64_t> CatalogueRegionStart(const unsigned char* trailer) {
    if (std::memcmp(trailer, kTrailerMagic, sizeof kTrailerMagic) != 0)
        return std::nullopt;
    return ReadLittleEndian(trailer + 8, 8);
}

std::optional<CatalogueView> ParseCatalogueTail(const unsigned char* tail, std::uint64_t tailOffset,
                                                std::uint64_t fileSize) {
    CatalogueView view;
    view.imageEnd = fileSize;
    if (tailOffset > fileSize || fileSize - tailOffset < kTrailerSize ||
        std::memcmp(tail + (fileSize - tailOffset - kTrailerSize), kTrailerMagic,
                    sizeof kTrailerMagic) != 0)
        return tailOffset == 0 ? std::optional<CatalogueView>(view) : std::nullopt;
    // Every offset below is a file offset; the tail's bytes begin at tailOffset.
    const unsigned char* trailer = tail + (fileSize - tailOffset - kTrailerSize);
    const std::uint64_t regionStart = ReadLittleEndian(trailer + 8, 8);
    const std::uint64_t directoryOffset = ReadLittleEndian(trailer + 16, 8);
    const std::uint64_t directorySize = ReadLittleEndian(trailer + 24, 4);
    const std::uint64_t count = ReadLittleEndian(trailer + 28, 4);
    const std::uint64_t trailerStart = fileSize - kTrailerSize;
    if (regionStart < tailOffset || regionStart > directoryOffset ||
        directoryOffset > trailerStart || directorySize != trailerStart - directoryOffset)
        return std::nullopt;
    view.imageEnd = regionStart;
    const unsigned char* p = tail + (directoryOffset - tailOffset);
    const unsigned char* end = p + directorySize;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (end - p < 2)
            return std::nullopt;
        const std::size_t typeLength = ReadLittleEndian(p, 2);
        p += 2;
        if (static_cast<std::size_t>(end - p) < typeLength + 18)
            return std::nullopt;
        EntryView entry;
        entry.type.assign(reinterpret_cast<const char*>(p), typeLength);
        p += typeLength;
        entry.id = static_cast<std::uint32_t>(ReadLittleEndian(p, 4));
        entry.language = static_cast<std::uint16_t>(ReadLittleEndian(p + 4, 2));
        entry.offset = ReadLittleEndian(p + 6, 8);
        entry.size = static_cast<std::uint32_t>(ReadLittleEndian(p + 14, 4));
        p += 18;
        if (entry.offset < regionStart || entry.offset > directoryOffset ||
            entry.size > directoryOffset - entry.offset)
            return std::nullopt;
        view.entries.push_back(std::move(entry));
    }
    if (p != end)
        return std::nullopt;
    return view;
}

std::size_t CatalogueSize(const std::vector<EntryBytes>& entries) {
    std::size_t size = kTrailerSize;
    for (const EntryBytes& entry : entries)
        size += entry.size + 2 + entry.type.size() + 18;
    return size;
}

void AppendDirectoryAndTrailer(std::vector<unsigned char>& out, std::uint64_t regionStart,
                               std::uint64_t directoryOffset,
                               const std::vector<EntryBytes>& entries,
                               const std::vector<std::uint64_t>& offsets) {
    const std::size_t directoryStart = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryBytes& entry = entries[i];
        AppendLittleEndian(out, entry.type.size(), 2);
        out.insert(out.end(), entry.type.begin(), entry.type.end());
        AppendLittleEndian(out, entry.id, 4);
        AppendLittleEndian(out, entry.language, 2);
        AppendLittleEndian(out, offsets[i], 8);
        AppendLittleEndian(out, entry.size, 4);
    }
    const std::uint64_t directorySize = out.size() - directoryStart;
    out.insert(out.end(), std::begin(kTrailerMagic), std::end(kTrailerMagic));
    AppendLittleEndian(out, regionStart, 8);
    AppendLittleEndian(out, directoryOffset, 8);
    AppendLittleEndian(out, directorySize, 4);
    AppendLittleEndian(out, entries.size(), 4);
}

void AppendCatalogue(std::vector<unsigned char>& out, std::uint64_t imageEnd,
                     const std::vector<EntryBytes>& entries) {
    // File offsets count from the image's start; out may hold the image or only what follows it.
    const std::size_t base = out.size();
    std::vector<std::uint64_t> offsets;
    for (const EntryBytes& entry : entries) {
        offsets.push_back(imageEnd + (out.size() - base));
        out.insert(out.end(), entry.data, entry.data + entry.size);
    }
    AppendDirectoryAndTrailer(out, imageEnd, imageEnd + (out.size() - base), entries, offsets);
}

std::vector<unsigned char> BuildCatalogue(std::uint64_t imageEnd,
                                          const std::vector<NewEntry>& entries) {
    std::vector<EntryBytes> views;
    for (const NewEntry& entry : entries)
        views.push_back(
            {entry.type, entry.id, entry.language, entry.bytes.data(), entry.bytes.size()});
    std::vector<unsigned char> out;
    out.reserve(CatalogueSize(views));
    AppendCatalogue(out, imageEnd, views);
    return out;
}

CarriedCatalogue FindCarriedCatalogue(const unsigned char* file, std::size_t fileSize) {
    CarriedCatalogue carried;
    const std::optional<elf::SectionTable> table = elf::ReadSectionTable(file, fileSize);
    const elf::SectionHeader* section =
        table ? elf::FindSection(file, *table, kCatalogueSectionName) : nullptr;
    if (section != nullptr) {
        carried.inSection = true;
        carried.state = CatalogueState::kDamaged;
        if (section->offset > fileSize || section->FileSize() > fileSize - section->offset ||
            section->FileSize() < kTrailerSize)
            return carried;
        const unsigned char* bytes = file + section->offset;
        const std::size_t size = static_cast<std::size_t>(section->FileSize());
        if (!CatalogueRegionStart(bytes + size - kTrailerSize))
            return carried;
        std::optional<CatalogueView> view = ParseCatalogueTail(bytes, 0, size);
        if (!view)
            return carried;
        view->imageEnd = section->offset;
        for (EntryView& entry : view->entries)
            entry.offset += section->offset;
        carried.view = std::move(*view);
        carried.state = CatalogueState::kFound;
        return carried;
    }
    if (fileSize < kTrailerSize || !CatalogueRegionStart(file + fileSize - kTrailerSize)) {
        carried.view.imageEnd = fileSize;
        return carried;
    }
    std::optional<CatalogueView> view = ParseCatalogue(file, fileSize);
    carried.state = view ? CatalogueState::kFound : CatalogueState::kDamaged;
    if (view)
        carried.view = std::move(*view);
    return carried;
}

std::optional<std::uint32_t> ParseNumericName(const char* name) {
    if (name == nullptr || name[0] != '#' || name[1] == '\0')
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace catalogue
