#pragma once

#include "platform/library.h"

#include <cstdint>

namespace platform {

enum class Md5Outcome {
    kComputed,
    kLibraryMissing,    // the system's MD5 library could not be loaded
    kEntryPointMissing, // it lacks one of the MD5 routines
};

// One MD5 digest (RFC 1321) through the operating system's own MD5 routines, bound by Begin for
// this digest and released when it is destroyed. The bytes may come in any number of parts, so a
// large payload is hashed window by window.
class Md5Digest {
  public:
    Md5Digest() = default;
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;
    ~Md5Digest() = default;

    Md5Outcome Begin();
    void Add(const void* bytes, std::uint32_t size);
    void Finish(unsigned char (&digest)[16]);

    static constexpr unsigned kContextSize = 160; // room for either system's context record

  private:
    OwnedLibrary library_;
    void* update_ = nullptr;
    void* final_ = nullptr;
    alignas(8) unsigned char context_[kContextSize] = {};
};

} // namespace platform
