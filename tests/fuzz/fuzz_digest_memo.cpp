// The digest memo read from the user's cache folder: any bytes are read without fault and give
// a digest only when they are exactly what the formatter writes for that origin, and a memo the
// formatter wrote reads back the digest it holds.
#include "payload/digest_memo.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CarriedBytesOrigin origin;
    if (size >= sizeof origin.file.inode)
        std::memcpy(&origin.file.inode, data, sizeof origin.file.inode);
    origin.size = static_cast<std::uint32_t>(size);
    if (const std::optional<std::string> digest = ParseDigestMemo(input, origin))
        if (FormatDigestMemo(origin, *digest) != input)
            std::abort();

    const std::string digest = "0123456789ABCDEF0123456789ABCDEF";
    if (ParseDigestMemo(FormatDigestMemo(origin, digest), origin) != digest)
        std::abort();
    return 0;
}
