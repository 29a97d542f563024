#include "platform/md5.h"

#include <cstddef>
#include <utility>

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

OwnedLibrary OpenCrypto() {
    SystemResult<OwnedLibrary> library = OpenSystemLibrary("libcrypto.so.3");
    if (!library)
        library = OpenSystemLibrary("libcrypto.so");
    return library ? std::move(library).Value() : OwnedLibrary();
}

} // namespace

static_assert(sizeof(Md5Context) <= Md5Digest::kContextSize);

Md5Outcome Md5Digest::Begin() {
    library_ = OpenCrypto();
    if (!library_)
        return Md5Outcome::kLibraryMissing;
    auto init = reinterpret_cast<Md5InitFunction>(FindLibrarySymbol(library_.Get(), "MD5_Init"));
    update_ = FindLibrarySymbol(library_.Get(), "MD5_Update");
    final_ = FindLibrarySymbol(library_.Get(), "MD5_Final");
    if (!init || !update_ || !final_)
        return Md5Outcome::kEntryPointMissing;
    init(reinterpret_cast<Md5Context*>(context_));
    return Md5Outcome::kComputed;
}

void Md5Digest::Add(const void* bytes, std::uint32_t size) {
    reinterpret_cast<Md5UpdateFunction>(update_)(reinterpret_cast<Md5Context*>(context_), bytes,
                                                 size);
}

void Md5Digest::Finish(unsigned char (&digest)[16]) {
    reinterpret_cast<Md5FinalFunction>(final_)(digest, reinterpret_cast<Md5Context*>(context_));
}

} // namespace platform
