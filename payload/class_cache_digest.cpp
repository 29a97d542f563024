#include "payload/class_cache.h"

#include "core/diagnostics.h"
#include "payload/class_cache_names.h"
#include "payload/payload_windows.h"
#include "platform/md5.h"

#include <cstring>

std::optional<std::string> HashClassBuffer(const void* bytes, std::uint32_t size) {
    Trace("Hashing class buffer!!!\n");
    std::optional<std::string> digest = ComputeMd5Hex(bytes, size);
    if (digest)
        Trace("Hashing = '%s' !!!\n", digest->c_str());
    return digest;
}

namespace {

// Binds the system's MD5 routines; false (reported where the library is missing) without them.
bool BeginMd5(platform::Md5Digest& md5) {
    switch (md5.Begin()) {
    case platform::Md5Outcome::kLibraryMissing:
        PrintError("Unable to find crypto lib\n");
        return false;
    case platform::Md5Outcome::kEntryPointMissing:
        return false;
    case platform::Md5Outcome::kComputed:
        break;
    }
    return true;
}

} // namespace

bool ProbeMd5Routines() {
    platform::Md5Digest md5;
    return BeginMd5(md5);
}

std::optional<std::string> ComputeMd5Hex(const void* bytes, std::uint32_t size) {
    platform::Md5Digest md5;
    if (!BeginMd5(md5))
        return std::nullopt;
    // Window by window, so that a large payload is never resident whole.
    ForEachPayloadWindow(bytes, size,
                         [&](std::uint32_t, const unsigned char* window, std::uint32_t length) {
                             md5.Add(window, length);
                             return true;
                         });
    unsigned char digest[16];
    md5.Finish(digest);
    char text[kDigestTextLength + 1];
    WriteDigestText(digest, text);
    return std::string(text, kDigestTextLength);
}
