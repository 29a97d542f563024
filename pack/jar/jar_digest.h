// The digest text the packer writes as MD5-SUM by default: the jar's MD5 (RFC 1321) as 32
// upper-case hexadecimal characters, the same text a launcher computes from its payload, so that a
// warm start names its cache file without hashing the payload.
#pragma once

#include "platform/md5.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The same digest over bytes that come in parts (a payload streamed into the output): the
// system's MD5, several times faster, or the packer's own routine where the system has none.
class JarDigest {
  public:
    explicit JarDigest(bool systemRoutine = true);
    JarDigest(const JarDigest&) = delete;
    JarDigest& operator=(const JarDigest&) = delete;
    ~JarDigest();

    void Add(const unsigned char* bytes, std::size_t size);
    std::string Text(); // once, after the last part

  private:
    std::unique_ptr<platform::Md5Digest> system_;
    std::array<std::uint32_t, 4> state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    unsigned char pending_[64] = {};
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

std::string JarDigestText(const std::vector<unsigned char>& jar);
// The packer's own MD5 routine, which JarDigestText takes where the system has none.
std::string FallbackJarDigestText(const std::vector<unsigned char>& jar);
