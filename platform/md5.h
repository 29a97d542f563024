#pragma once

#include <cstdint>

namespace platform {

enum class Md5Outcome {
    kComputed,
    kLibraryMissing,    // the system's MD5 library could not be loaded
    kEntryPointMissing, // it lacks one of the MD5 routines
};

// The MD5 digest (RFC 1321) of the bytes, through the operating system's own MD5 routines,
// bound anew for this call and released afterwards.
Md5Outcome ComputeMd5(const void* bytes, std::uint32_t size, unsigned char (&digest)[16]);

} // namespace platform
