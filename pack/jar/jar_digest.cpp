/*
 * Computes an MD5 over bytes that arrive in pieces and returns it as hexadecimal text. The
 * constructor picks the routine once: system_ is set only if the platform's digest started, and
 * Add and Text both branch on it. The built-in routine hashes whole 64-byte blocks into state_ and
 * keeps the rest in pending_ until more bytes come or Text pads it. Add may be called any number
 * of times, then Text once.
 */
#include "pack/jar/jar_digest.h"

#include "platform/md5.h"

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// RFC 1321, section 3.4: the per-step shift amounts and the sine-derived constants.
constexpr std::uint32_t kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, as a shift by 32 is undefined; the values in kShifts run from 4 to 23.
std::uint32_t RotateLeft(std::uint32_t x, std::uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

// Mixes exactly 64 bytes into state. The words are put together byte by byte, so the result does
// not depend on the machine's byte order or on the alignment of block.
void HashBlock(std::array<std::uint32_t, 4>& state, const unsigned char* block) {
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<std::uint32_t>(block[4 * i]) |
                   static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
        // f is the mixing function of the round and g the message word it takes. Each round visits
        // all 16 words in its own order: the second starts with 1, 6, 11, the third with 5, 8, 11.
        std::uint32_t f = 0, g = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The order matters: d is saved before it is overwritten, c takes the old b, and a is
        // still the old value when the new b is computed. Sums wrap at 32 bits, as MD5 requires.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSines[i] + words[g], kShifts[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::string HexText(const unsigned char (&digest)[16]) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

} // namespace

JarDigest::JarDigest(bool systemRoutine) {
    if (!systemRoutine)
        return;
    // If Begin fails, system_ stays empty and the built-in routine takes over without an error.
    auto system = std::make_unique<platform::Md5Digest>();
    if (system->Begin() == platform::Md5Outcome::kComputed)
        system_ = std::move(system);
}

JarDigest::~JarDigest() = default;

void JarDigest::Add(const unsigned char* bytes, std::size_t size) {
    if (size == 0)
        return; // an empty piece may come with no buffer at all
    total_ += size;
    if (system_) {
        // Pieces of at most 1 GiB keep the cast to 32 bits lossless.
        constexpr std::size_t kPart = 1u << 30;
        for (std::size_t offset = 0; offset < size; offset += kPart)
            system_->Add(bytes + offset,
                         static_cast<std::uint32_t>(std::min(kPart, size - offset)));
        return;
    }
    // An unfinished block is completed first. With 50 bytes pending and 100 added, 14 fill it, one
    // block is hashed from the remaining 86 and 22 stay pending. Between calls pendingSize_ is
    // therefore below 64.
    if (pendingSize_ > 0) {
        const std::size_t taken = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, bytes, taken);
        pendingSize_ += taken;
        bytes += taken;
        size -= taken;
        if (pendingSize_ < sizeof pending_)
            return;
        HashBlock(state_, pending_);
        pendingSize_ = 0;
    }
    for (; size >= 64; bytes += 64, size -= 64)
        HashBlock(state_, bytes);
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

// Finishing changes the state, so neither a second call nor a later Add would give a meaningful
// digest.
std::string JarDigest::Text() {
    unsigned char digest[16];
    if (system_) {
        system_->Finish(digest);
        return HexText(digest);
    }
    // The tail, the 0x80 marker, zero padding and the message length in bits, little-endian.
    unsigned char tail[128] = {};
    std::memcpy(tail, pending_, pendingSize_);
    tail[pendingSize_] = 0x80;
    // The marker and the 8-byte length need 9 bytes after the tail: 55 pending bytes still fit one
    // block, 56 need a second.
    const std::size_t tailSize = pendingSize_ < 56 ? 64 : 128;
    const std::uint64_t bits = total_ * 8;
    // For a 3-byte message the marker is at tail[3] and the length, 24 bits, starts at tail[56].
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        HashBlock(state_, tail + offset);
    for (std::size_t w = 0; w < state_.size(); ++w)
        for (int i = 0; i < 4; ++i)
            digest[4 * w + i] = static_cast<unsigned char>(state_[w] >> (8 * i));
    return HexText(digest);
}

std::string JarDigestText(const std::vector<unsigned char>& jar) {
    JarDigest digest;
    digest.Add(jar.data(), jar.size());
    return digest.Text();
}

std::string FallbackJarDigestText(const std::vector<unsigned char>& jar) {
    // false leaves system_ empty, so the built-in routine runs even where the platform has its
    // own.
    JarDigest digest(false);
    digest.Add(jar.data(), jar.size());
    return digest.Text();
}
