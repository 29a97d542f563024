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

std::uint32_t RotateLeft(std::uint32_t x, std::uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

void HashBlock(std::array<std::uint32_t, 4>& state, const unsigned char* block) {
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<std::uint32_t>(block[4 * i]) |
                   static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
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

// The system's MD5 (libcrypto, cryptdll), several times faster than the routine below; none when
// the system has none, and the routine below counts.
std::optional<std::array<unsigned char, 16>> SystemDigest(const std::vector<unsigned char>& jar) {
    platform::Md5Digest md5;
    if (md5.Begin() != platform::Md5Outcome::kComputed)
        return std::nullopt;
    constexpr std::size_t kPart = 1u << 30;
    for (std::size_t offset = 0; offset < jar.size(); offset += kPart)
        md5.Add(jar.data() + offset,
                static_cast<std::uint32_t>(std::min(kPart, jar.size() - offset)));
    std::array<unsigned char, 16> digest;
    unsigned char bytes[16];
    md5.Finish(bytes);
    std::copy(std::begin(bytes), std::end(bytes), digest.begin());
    return digest;
}

std::string HexText(const std::array<unsigned char, 16>& digest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

std::array<unsigned char, 16> OwnDigest(const std::vector<unsigned char>& jar) {
    std::array<std::uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const std::size_t whole = jar.size() / 64 * 64;
    for (std::size_t offset = 0; offset < whole; offset += 64)
        HashBlock(state, jar.data() + offset);
    // The tail, the 0x80 marker, zero padding and the message length in bits, little-endian.
    unsigned char tail[128] = {};
    const std::size_t rest = jar.size() - whole;
    if (rest > 0)
        std::memcpy(tail, jar.data() + whole, rest);
    tail[rest] = 0x80;
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(jar.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        HashBlock(state, tail + offset);
    std::array<unsigned char, 16> digest;
    for (std::size_t w = 0; w < state.size(); ++w)
        for (int i = 0; i < 4; ++i)
            digest[4 * w + i] = static_cast<unsigned char>(state[w] >> (8 * i));
    return digest;
}

} // namespace

std::string JarDigestText(const std::vector<unsigned char>& jar) {
    const std::optional<std::array<unsigned char, 16>> system = SystemDigest(jar);
    return HexText(system ? *system : OwnDigest(jar));
}

std::string FallbackJarDigestText(const std::vector<unsigned char>& jar) {
    return HexText(OwnDigest(jar));
}
