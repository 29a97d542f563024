#include "payload/class_cache.h"

#include "core/diagnostics.h"
#include "payload/class_cache_names.h"
#include "platform/md5.h"

#include <cstring>

char* HashClassBuffer(const void* bytes, std::uint32_t size) {
    Trace("Hashing class buffer!!!\n");
    char* digest = ComputeMd5Hex(bytes, size);
    if (digest == nullptr)
        return nullptr;
    Trace("Hashing = '%s' !!!\n", digest);
    return digest;
}

char* ComputeMd5Hex(const void* bytes, std::uint32_t size) {
    unsigned char digest[16];
    switch (platform::ComputeMd5(bytes, size, digest)) {
    case platform::Md5Outcome::kLibraryMissing:
        PrintError("Unable to find crypto lib\n");
        return nullptr;
    case platform::Md5Outcome::kEntryPointMissing:
        return nullptr;
    case platform::Md5Outcome::kComputed:
        break;
    }
    char text[kDigestTextLength + 1];
    WriteDigestText(digest, text);
    char* copy = new char[sizeof text];
    std::memcpy(copy, text, sizeof text);
    return copy;
}
