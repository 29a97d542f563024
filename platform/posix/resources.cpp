#include "platform/resources.h"

#include "platform/posix/appended_catalogue.h"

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
            return resource;
        }
    }
    return resource;
}

} // namespace platform
