// The resource catalogue that the packer attaches to the Linux launcher, in place of the PE
// resource section of the Windows builds. Its bytes (all integers little-endian):
//
//   [resource bytes ...][directory][trailer]
//
//   directory entry: u16 type length, type bytes, u32 id, u16 language, u64 offset, u32 size
//   trailer (32 bytes): "WMCATLG1", u64 start of the catalogue region, u64 directory offset,
//                       u32 directory size, u32 entry count
//
// The packer writes it as the contents of the ELF section kCatalogueSectionName, offsets counted
// from the section's start, so that strip and objcopy, which keep such a section and move it,
// keep the resources. Packers before that appended it to the end of the file, offsets counted
// from the file's start; it also writes that form's directory and trailer at the end (naming the
// same bytes) for launchers of that time. Readers check every offset and size, so a damaged
// catalogue reads as none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

inline constexpr char kTrailerMagic[8] = {'W', 'M', 'C', 'A', 'T', 'L', 'G', '1'};
inline constexpr std::size_t kTrailerSize = 32;

struct EntryView {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

struct CatalogueView {
    std::uint64_t imageEnd = 0; // where the ELF image ends and the catalogue region begins
    std::vector<EntryView> entries;
};

// Parses the catalogue at the end of file bytes. No trailer: a catalogue-free image whose
// imageEnd is the file size. A trailer that does not fit the file: std::nullopt.
std::optional<CatalogueView> ParseCatalogue(const unsigned char* file, std::size_t fileSize);

// The same over the end of a file only: tail holds the bytes from tailOffset to fileSize, and
// tailOffset must not lie after the catalogue region's start. Offsets in the view stay file
// offsets. A tail without a trailer (tailOffset > 0) reads as damaged.
std::optional<CatalogueView> ParseCatalogueTail(const unsigned char* tail, std::uint64_t tailOffset,
                                                std::uint64_t fileSize);

// The start of the catalogue region named by a trailer of kTrailerSize bytes, or std::nullopt
// when the bytes are no trailer.
std::optional<std::uint64_t> CatalogueRegionStart(const unsigned char* trailer);

struct NewEntry {
    std::string type;
    std::uint32_t id = 0;
    std::uint16_t language = 1033;
    std::vector<unsigned char> bytes;
};

// The bytes to append after an image of imageEnd bytes: resource data, directory and trailer.
std::vector<unsigned char> BuildCatalogue(std::uint64_t imageEnd,
                                          const std::vector<NewEntry>& entries);

// One resource to append, by reference to bytes that the caller keeps alive. A resource holds
// fewer than 4 GiB; the caller checks that.
struct EntryBytes {
    std::string_view type;
    std::uint32_t id = 0;
    std::uint16_t language = 1033;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Appends the catalogue to out without copying the resources more than once; imageEnd is the file
// offset at which out's current end lies. CatalogueSize tells how much it appends.
void AppendCatalogue(std::vector<unsigned char>& out, std::uint64_t imageEnd,
                     const std::vector<EntryBytes>& entries);
std::size_t CatalogueSize(const std::vector<EntryBytes>& entries);

inline constexpr char kCatalogueSectionName[] = ".wendmoor.catalogue";

enum class CatalogueState {
    kAbsent, // neither the section nor a trailer at the end: no resources at all
    kFound,
    kDamaged, // a section or trailer whose offsets do not fit
};

struct CarriedCatalogue {
    CatalogueState state = CatalogueState::kAbsent;
    CatalogueView view; // entry offsets are file offsets, whichever form holds them
    bool inSection = false;
};

// The catalogue an ELF file carries: its catalogue section, else a catalogue appended to its end.
CarriedCatalogue FindCarriedCatalogue(const unsigned char* file, std::size_t fileSize);

// Appends only a directory and a trailer for entries whose bytes lie at the given file offsets;
// out's current end is the file offset directoryOffset.
void AppendDirectoryAndTrailer(std::vector<unsigned char>& out, std::uint64_t regionStart,
                               std::uint64_t directoryOffset,
                               const std::vector<EntryBytes>& entries,
                               const std::vector<std::uint64_t>& offsets);

// "#1234" -> 1234; anything else (or an id beyond 32 bits) -> std::nullopt.
std::optional<std::uint32_t> ParseNumericName(const char* name);

} // namespace catalogue
