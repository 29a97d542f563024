// The parts of a Linux launcher's ELF file that the packer keeps, and the file it writes from
// them with the resource catalogue as a section of its own.
#pragma once

#include "formats/appended_catalogue.h"
#include "formats/elf_sections.h"
#include "pack/byte_view.h"
#include "pack/resource_model.h"

#include <cstdint>
#include <optional>
#include <vector>

struct ElfLayout {
    // Everything up to the end of the last byte the loader maps or an allocated section holds:
    // kept as it is.
    Bytes loaded;
    elf::SectionTable table;
    // For each section whose bytes lie after `loaded` (symbols, debug information, comments),
    // its bytes, moved behind `loaded` when the file is written; empty for the others.
    std::vector<Bytes> movedContents;
    std::optional<std::size_t> catalogueIndex; // the catalogue section a packer wrote before
};

// Throws PackError for program or section headers that do not fit the file. The catalogue
// section, the section name table, the section header table and whatever follows the sections
// are left out: the writer makes them anew.
ElfLayout ReadElfLayout(const Bytes& file);

// The launcher file with the given catalogue: the kept parts, the moved sections, the catalogue
// section, a new section name table and section header table, then the appended directory and
// trailer that launchers before the catalogue section read (naming the same bytes).
// Each entry's bytes are those of the resource beside it; the data of the entries is left unused.
struct CatalogueResource {
    catalogue::EntryBytes entry;
    const Resource* resource = nullptr;
};
class ResourceDataWriter;
void WriteElfWithCatalogue(const ElfLayout& layout, const std::vector<CatalogueResource>& entries,
                           ResourceDataWriter& data);
