#include "pack/jar/jar_digest.h"

#include "tests/unit/rfc1321_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Both routes: the system's MD5, which the packer takes where there is one, and its own routine.
struct Route {
    const char* name;
    std::string (*digest)(const std::vector<unsigned char>&);
};
const Route kRoutes[] = {{"system", JarDigestText}, {"fallback", FallbackJarDigestText}};

TEST(PackJarDigest, MatchesTheRfc1321TestSuite) {
    for (const Route& route : kRoutes)
        for (const Md5Vector& v : kRfc1321)
            EXPECT_EQ(route.digest(Bytes(v.message)), v.digest)
                << route.name << " \"" << v.message << '"';
}

TEST(PackJarDigest, PadsEveryTailLengthAroundTheBlockEdge) {
    // Tails of 55, 56 and 64 bytes need one or two padding blocks; the digests are those of
    // md5sum over the same runs of 'a'.
    for (const Route& route : kRoutes) {
        EXPECT_EQ(route.digest(Bytes(std::string(55, 'a'))), "EF1772B6DFF9A122358552954AD0DF65")
            << route.name;
        EXPECT_EQ(route.digest(Bytes(std::string(56, 'a'))), "3B0C8AC703F828B04C6C197006D17218")
            << route.name;
        EXPECT_EQ(route.digest(Bytes(std::string(64, 'a'))), "014842D480B571495A4A0363793F7367")
            << route.name;
        EXPECT_EQ(route.digest(Bytes(std::string(1000000, 'a'))),
                  "7707D6AE4E027C70EEA2A935C2296F21")
            << route.name;
    }
}

} // namespace

// A payload hashed as it streams comes in windows of any size; the pending bytes between them
// must make the same digest as the whole at once, for either routine.
TEST(PackJarDigest, GivesTheSameDigestWhateverPartsTheBytesComeIn) {
    std::vector<unsigned char> bytes(10007);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 7));
    for (bool system : {true, false}) {
        const std::string whole = system ? JarDigestText(bytes) : FallbackJarDigestText(bytes);
        for (std::size_t part : {1u, 7u, 63u, 64u, 65u, 4096u}) {
            JarDigest digest(system);
            for (std::size_t at = 0; at < bytes.size(); at += part)
                digest.Add(bytes.data() + at, std::min(part, bytes.size() - at));
            EXPECT_EQ(digest.Text(), whole) << (system ? "system" : "fallback") << " " << part;
        }
    }
}
