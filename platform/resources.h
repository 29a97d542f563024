#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// A resource of the running executable's own image. The bytes are read-only and stay valid until
// the process ends.
struct OwnResource {
    std::uintptr_t handle = 0; // the lookup's handle value, 0 when the resource is missing
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// Looks up a resource of the image's resource section by string type and by a name of the form
// "#<decimal id>", in any language. Finds nothing where executables have no resource section
// (POSIX: there the packer appends the resources to the file, see MapOwnExecutableFile).
OwnResource FindOwnResource(const char* type, const char* name);

// The running executable's file, mapped read-only for the life of the process, where resources
// are appended to it (POSIX). Empty where the system keeps resources in the image (Windows:
// FindOwnResource) or when the file cannot be mapped.
//
// The identity of a file: what changes when the file is replaced, rewritten or touched. The
// change time cannot be set back by its owner, so a rewrite in place that restores the
// modification time still shows.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
struct OwnFileBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // Of the very file mapped (read on the descriptor that was mapped).
    std::optional<FileIdentity> identity;
};
OwnFileBytes MapOwnExecutableFile();

} // namespace platform
