// The lookup of a resource the launcher carries, wherever its system keeps it.
#pragma once

#include "platform/resources.h"

#include <cstdint>
#include <optional>

// By string type and a name of the form "#<decimal id>", in any language: from the catalogue the
// packer attaches to the file where there is one (Linux), else from the image's resource section
// (Windows). The bytes are read-only and stay valid until the process ends.
platform::OwnResource FindCarriedResource(const char* type, const char* name);

// Whether the launcher keeps its resources in its file (Linux) and its file holds no readable
// catalogue: never packed, the catalogue stripped off, or damaged. Such a launcher cannot run
// any application.
bool CarriesNoApplicationResources();

// Where bytes of a carried resource come from: the executable file's identity and their place in
// it. None where the system keeps resources in the image (Windows), whose file may be renamed
// and replaced while it runs, so that no identity read by its path is surely the running one's.
struct CarriedBytesOrigin {
    platform::FileIdentity file;
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    bool operator==(const CarriedBytesOrigin&) const = default;
};
std::optional<CarriedBytesOrigin> OriginOfCarriedBytes(const void* bytes, std::uint32_t size);
