#pragma once

#include <cstddef>
#include <cstdint>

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
struct OwnFileBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};
OwnFileBytes MapOwnExecutableFile();

} // namespace platform
