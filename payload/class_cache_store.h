// Putting the class archive into its cache file safely, in a folder that every user shares.
#pragma once

#include <cstdint>

enum class CacheFileContent {
    kPayload,    // same size, same bytes
    kOther,      // anything else: planted, truncated, another version under the same name
    kUnreadable, // there is something, but it cannot be read (no file, held exclusively, no right)
};

// Compares the file at path with the payload. A file that another process holds exclusively for
// a moment is tried again for a short while. When it holds the payload, the file stays open for
// the rest of the process, so that nobody can change it while this launch runs it.
CacheFileContent CheckCacheFile(const char* path, const void* bytes, std::uint32_t size);

// Makes the file at path hold exactly the payload: an existing file (probedPresent) is kept when
// it holds the payload; otherwise the payload is written under a temporary name beside it and
// moved into place whole. Reports its failures; true when the file at path holds the payload.
bool PlaceCacheFile(const char* path, const void* bytes, std::uint32_t size, bool probedPresent);
