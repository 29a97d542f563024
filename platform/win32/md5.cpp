#include "platform/md5.h"

#include <utility>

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

Md5Context* ContextIn(unsigned char* storage) {
    return reinterpret_cast<Md5Context*>(storage);
}

} // namespace

static_assert(sizeof(Md5Context) <= Md5Digest::kContextSize);

Md5Outcome Md5Digest::Begin() {
    SystemResult<OwnedLibrary> library = OpenSystemLibrary("cryptdll.Dll");
    if (!library)
        return Md5Outcome::kLibraryMissing;
    library_ = std::move(library).Value();
    auto init = reinterpret_cast<Md5InitFunction>(FindLibrarySymbol(library_.Get(), "MD5Init"));
    update_ = FindLibrarySymbol(library_.Get(), "MD5Update");
    final_ = FindLibrarySymbol(library_.Get(), "MD5Final");
    if (!init || !update_ || !final_)
        return Md5Outcome::kEntryPointMissing;
    init(ContextIn(context_));
    return Md5Outcome::kComputed;
}

void Md5Digest::Add(const void* bytes, std::uint32_t size) {
    reinterpret_cast<Md5UpdateFunction>(update_)(ContextIn(context_),
                                                 static_cast<const unsigned char*>(bytes), size);
}

void Md5Digest::Finish(unsigned char (&digest)[16]) {
    reinterpret_cast<Md5FinalFunction>(final_)(ContextIn(context_));
    for (int i = 0; i < 16; ++i)
        digest[i] = ContextIn(context_)->digest[i];
}

} // namespace platform
