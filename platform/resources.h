#pragma once

#include <cstdint>

namespace platform {

// A resource of the running executable's own image. The bytes are read-only and stay valid until
// the process ends.
struct OwnResource {
    std::uintptr_t handle = 0; // the lookup's handle value, 0 when the resource is missing
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// Looks up a resource by string type and by a name of the form "#<decimal id>", in any language.
OwnResource FindOwnResource(const char* type, const char* name);

} // namespace platform
