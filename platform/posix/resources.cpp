#include "platform/resources.h"

#include "platform/posix/appended_catalogue.h"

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
    const unsigned char* bytes = nullptr;
    std::optional<catalogue::CatalogueView> view;
};

// The executable is mapped once and stays mapped, so resource bytes live until the process ends.
const MappedSelf& Self() {
    static const MappedSelf self = [] {
        MappedSelf mapped;
        int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return mapped;
        struct stat info;
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            void* map =
                mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                mapped.bytes = static_cast<const unsigned char*>(map);
                mapped.view =
                    catalogue::ParseCatalogue(mapped.bytes, static_cast<size_t>(info.st_size));
            }
        }
        close(fd);
        return mapped;
    }();
    return self;
}

// A large resource (the class archive) is read whole right after its lookup: hashed, compared
// or written out. Mapping its pages in one call is much cheaper than taking a page fault for
// each of them, above all while the executable's pages are freshly written (after an install).
void PopulatePages(const void* data, std::uint32_t size) {
#ifdef MADV_POPULATE_READ
    constexpr std::uint32_t kWorthPopulating = 64 * 1024;
    if (size < kWorthPopulating)
        return;
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    // Older kernels refuse the advice; the pages then fault in one by one as before.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#else
    (void)data;
    (void)size;
#endif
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
            resource.data = self.bytes + entry.offset;
            resource.size = entry.size;
            PopulatePages(resource.data, resource.size);
            return resource;
        }
    }
    return resource;
}

} // namespace platform
