// Large payloads are read in windows of a few MiB, each paged in before and released after it is
// used, so that hashing, comparing or writing a payload of hundreds of MiB keeps no more than one
// window of it resident.
#pragma once

#include "platform/mapped_pages.h"

#include <algorithm>
#include <cstdint>

inline constexpr std::uint32_t kPayloadWindowSize = 4u << 20;

// Calls use(offset, bytes, size) for consecutive windows until it returns false; true when every
// window was used.
template <typename UseWindow>
bool ForEachPayloadWindow(const void* payload, std::uint32_t size, UseWindow use) {
    const auto* bytes = static_cast<const unsigned char*>(payload);
    for (std::uint32_t offset = 0; offset < size;) {
        const std::uint32_t length = std::min(kPayloadWindowSize, size - offset);
        platform::PageInForReading(bytes + offset, length);
        const bool used = use(offset, bytes + offset, length);
        platform::ReleasePages(bytes + offset, length);
        if (!used)
            return false;
        offset += length;
    }
    return true;
}
