#include "platform/md5.h"

#include "platform/library.h"

namespace platform {
namespace {

// cryptdll's MD5 context: the 64-bit bit count as two words, four state words, one 64-byte input
// block and the digest that MD5Final fills.
struct Md5Context {
    std::uint32_t bitCount[2];
    std::uint32_t state[4];
    unsigned char input[64];
    unsigned char digest[16];
};

using Md5InitFunction = void(WENDMOOR_SYSTEM_CALL*)(Md5Context*);
using Md5UpdateFunction = void(WENDMOOR_SYSTEM_CALL*)(Md5Context*, const unsigned char*,
                                                      unsigned int);
using Md5FinalFunction = void(WENDMOOR_SYSTEM_CALL*)(Md5Context*);

} // namespace

Md5Outcome ComputeMd5(const void* bytes, std::uint32_t size, unsigned char (&digest)[16]) {
    const OwnedLibrary library(OpenSystemLibrary("cryptdll.Dll"));
    if (!library)
        return Md5Outcome::kLibraryMissing;
    auto init = reinterpret_cast<Md5InitFunction>(FindLibrarySymbol(library.Get(), "MD5Init"));
    auto update =
        reinterpret_cast<Md5UpdateFunction>(FindLibrarySymbol(library.Get(), "MD5Update"));
    auto final = reinterpret_cast<Md5FinalFunction>(FindLibrarySymbol(library.Get(), "MD5Final"));
    if (!init || !update || !final) {
        return Md5Outcome::kEntryPointMissing;
    }
    Md5Context context{};
    init(&context);
    update(&context, static_cast<const unsigned char*>(bytes), size);
    final(&context);
    for (int i = 0; i < 16; ++i)
        digest[i] = context.digest[i];
    return Md5Outcome::kComputed;
}

} // namespace platform
