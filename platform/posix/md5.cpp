#include "platform/md5.h"

#include "platform/library.h"

#include <cstddef>

namespace platform {
namespace {

// libcrypto's MD5 context: four chaining words, the 64-bit bit count, one 64-byte block and the
// count of bytes waiting in it.
struct Md5Context {
    std::uint32_t a, b, c, d;
    std::uint32_t lowBits, highBits;
    std::uint32_t block[16];
    unsigned int pending;
};

using Md5InitFunction = int (*)(Md5Context*);
using Md5UpdateFunction = int (*)(Md5Context*, const void*, std::size_t);
using Md5FinalFunction = int (*)(unsigned char*, Md5Context*);

LibraryHandle OpenCrypto() {
    LibraryHandle library = OpenSystemLibrary("libcrypto.so.3");
    return library ? library : OpenSystemLibrary("libcrypto.so");
}

} // namespace

Md5Outcome ComputeMd5(const void* bytes, std::uint32_t size, unsigned char (&digest)[16]) {
    const OwnedLibrary library(OpenCrypto());
    if (!library)
        return Md5Outcome::kLibraryMissing;
    auto init = reinterpret_cast<Md5InitFunction>(FindLibrarySymbol(library.Get(), "MD5_Init"));
    auto update =
        reinterpret_cast<Md5UpdateFunction>(FindLibrarySymbol(library.Get(), "MD5_Update"));
    auto final = reinterpret_cast<Md5FinalFunction>(FindLibrarySymbol(library.Get(), "MD5_Final"));
    if (!init || !update || !final) {
        return Md5Outcome::kEntryPointMissing;
    }
    Md5Context context{};
    init(&context);
    update(&context, bytes, size);
    final(digest, &context);
    return Md5Outcome::kComputed;
}

} // namespace platform
