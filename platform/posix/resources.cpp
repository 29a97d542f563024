#include "platform/resources.h"

#include "formats/appended_catalogue.h"
#include "platform/posix/read_only_mapping.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct MappedSelf {
    const unsigned char* tail = nullptr; // the mapped end of the executable
    std::uint64_t tailOffset = 0;        // the file offset at which the mapping begins
    std::optional<catalogue::CatalogueView> view;

    const void* At(std::uint64_t fileOffset) const { return tail + (fileOffset - tailOffset); }
};

// Only the catalogue region at the end of the executable is mapped, not the program and its
// debug information before it. It is mapped once and stays mapped, so resource bytes live until
// the process ends.
MappedSelf MapCatalogue(int fd) {
    MappedSelf mapped;
    struct stat info;
    unsigned char trailer[catalogue::kTrailerSize];
    if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(sizeof trailer) ||
        pread(fd, trailer, sizeof trailer, info.st_size - static_cast<off_t>(sizeof trailer)) !=
            static_cast<ssize_t>(sizeof trailer))
        return mapped;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    const std::optional<std::uint64_t> regionStart = catalogue::CatalogueRegionStart(trailer);
    if (!regionStart || *regionStart > fileSize)
        return mapped; // no catalogue, or a damaged one: no resources
    const auto pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t mapStart = *regionStart / pageSize * pageSize;
    void* map = mmap(nullptr, static_cast<size_t>(fileSize - mapStart), PROT_READ, MAP_PRIVATE, fd,
                     static_cast<off_t>(mapStart));
    if (map == MAP_FAILED)
        return mapped;
    posix::RecordReadOnlyMapping(map, static_cast<std::size_t>(fileSize - mapStart));
    mapped.tail = static_cast<const unsigned char*>(map);
    mapped.tailOffset = mapStart;
    mapped.view = catalogue::ParseCatalogueTail(mapped.tail, mapStart, fileSize);
    return mapped;
}

const MappedSelf& Self() {
    static const MappedSelf self = [] {
        int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return MappedSelf{};
        MappedSelf mapped = MapCatalogue(fd);
        close(fd);
        return mapped;
    }();
    return self;
}

} // namespace

OwnResource FindOwnResource(const char* type, const char* name) {
    OwnResource resource;
    const MappedSelf& self = Self();
    std::optional<std::uint32_t> id = catalogue::ParseNumericName(name);
    if (!self.view || !id)
        return resource;
    for (std::size_t i = 0; i < self.view->entries.size(); ++i) {
        const catalogue::EntryView& entry = self.view->entries[i];
        if (entry.id == *id && entry.type == type) {
            // Like a resource handle: non-zero, and its low bits differ from entry to entry.
            resource.handle = 0x10000 + i * 0x10 + 0x10;
            resource.data = self.At(entry.offset);
            resource.size = entry.size;
            return resource;
        }
    }
    return resource;
}

} // namespace platform
