// Checking and placing the cache file inside a checked cache folder, which other users may share.
#pragma once

#include "payload/cache_folders.h"
#include "payload/own_resource.h"

#include <cstdint>
#include <optional>
#include <string>

// The class archive aboard the launcher; no bytes when it carries none (only a digest text).
struct Payload {
    const void* bytes = nullptr;
    std::uint32_t size = 0;
    // Where the bytes lie in the executable file, when that can be told: a new cache file is
    // then copied from the file inside the kernel.
    std::optional<CarriedBytesOrigin> origin;
    // The file's name carries the payload's own digest, so a trusted file of that name and of the
    // payload's size holds it. A name from the MD5-SUM text is a vendor's word that another
    // payload may share: a trusted file of that name is confirmed by the archive's directory.
    bool namedByItsDigest = false;
};

enum class CacheFileContent {
    kTrusted,    // the running user's (or the administrators') own file of the payload's size that
                 // nobody else can change, in a folder that keeps it there: taken without reading
                 // when its name is the payload's digest, else once its archive directory matches
    kPayload,    // read and found to hold the payload byte for byte, and held so that it stays so
    kUntrusted,  // a file that someone else could change or move while the VM runs, where an open
                 // handle cannot keep it as checked (see platform::kCheckedFilesStayPut); never
                 // used, and not read either
    kOther,      // anything else: planted, truncated, another version, not trusted (no payload)
    kUnreadable, // something is there that is no file that can be read (a link, a folder, a FIFO,
                 // a device, a file held exclusively or without the right to read it)
    kMissing,
};

inline bool IsUsable(CacheFileContent content) {
    return content == CacheFileContent::kTrusted || content == CacheFileContent::kPayload;
}

struct CacheFileCheck {
    CacheFileContent content = CacheFileContent::kMissing;
    // The open file when it is usable: the launch holds it until it ends, the VM is given this
    // very file, and on Windows nobody can change it meanwhile.
    platform::OwnedFile file;
    platform::FileHandle openedHandle = platform::kNoFile; // the open's result, for a trace line
    std::uint32_t openError = 0;
};

// Checks the entry `name` of the folder against the payload, on the open file.
CacheFileCheck CheckCacheFile(const CheckedFolder& folder, const char* name,
                              const Payload& payload);

struct CachePlacement {
    CacheFileCheck check; // usable when the payload was placed (or found placed by another launch)
    std::string failure;  // why it could not be placed, one line per reason
};

// Makes the entry `name` of the folder hold exactly the payload: it is written under a temporary
// name beside it and moved into place whole, then opened and checked like any other file.
CachePlacement PlaceCacheFile(const CheckedFolder& folder, const char* name,
                              const Payload& payload);
