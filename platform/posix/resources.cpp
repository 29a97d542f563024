#include "platform/resources.h"

#include "platform/posix/read_only_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OwnResource FindOwnResource(const char*, const char*) {
    // No resource section here: the packer appends the resources to the file instead.
    return {};
}

OwnFileBytes MapOwnExecutableFile() {
    // Mapped once and left mapped, so that resource bytes live until the process ends. Only the
    // pages read are loaded, so the program and its debug information before the resources
    // cost nothing.
    static const OwnFileBytes mapped = [] {
        OwnFileBytes file;
        const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return file;
        struct stat info;
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            const auto size = static_cast<std::size_t>(info.st_size);
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                posix::RecordReadOnlyMapping(map, size);
                file = {static_cast<const unsigned char*>(map), size,
                        FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                     static_cast<std::uint64_t>(info.st_ino),
                                     static_cast<std::uint64_t>(info.st_size),
                                     info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                                     info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec}};
            }
        }
        close(fd);
        return file;
    }();
    return mapped;
}

} // namespace platform
