#include "payload/class_cache.h"

#include "core/diagnostics.h"
#include "payload/class_cache_names.h"
#include "payload/payload_windows.h"
#include "platform/md5.h"

#include <cstring>

Result<std::string> HashClassBuffer(const void* bytes, std::uint32_t size) {
    Trace("Hashing class buffer!!!\n");
    Result<std::string> digest = ComputeMd5Hex(bytes, size);
    if (digest)
        Trace("Hashing = '%s' !!!\n", digest->c_str());
    return digest;
}

namespace {

// Binds the system's MD5 routines; without them the line that says so where the library is
// missing, a report without text where it lacks an entry point. Neither ends the launch.
Status BeginMd5(platform::Md5Digest& md5) {
    switch (md5.Begin()) {
    case platform::Md5Outcome::kLibraryMissing:
        return NoteLine(ReportChannel::kErrorLine, "Unable to find crypto lib\n");
    case platform::Md5Outcome::kEntryPointMissing:
        return Report{.endsLaunch = false, .channel = ReportChannel::kErrorLine};
    case platform::Md5Outcome::kComputed:
        break;
    }
    return {};
}

} // namespace

Status ProbeMd5Routines() {
    platform::Md5Digest md5;
    return BeginMd5(md5);
}

Result<std::string> ComputeMd5Hex(const void* bytes, std::uint32_t size) {
    platform::Md5Digest md5;
    if (Status begun = BeginMd5(md5); !begun)
        return std::move(begun).TakeReport();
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
