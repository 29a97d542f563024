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

TEST(PackJarDigest, MatchesTheRfc1321TestSuite) {
    for (const Md5Vector& v : kRfc1321)
        EXPECT_EQ(JarDigestText(Bytes(v.message)), v.digest) << '"' << v.message << '"';
}

TEST(PackJarDigest, PadsEveryTailLengthAroundTheBlockEdge) {
    // Tails of 55, 56 and 64 bytes need one or two padding blocks; the digests are those of
    // md5sum over the same runs of 'a'.
    EXPECT_EQ(JarDigestText(Bytes(std::string(55, 'a'))), "EF1772B6DFF9A122358552954AD0DF65");
    EXPECT_EQ(JarDigestText(Bytes(std::string(56, 'a'))), "3B0C8AC703F828B04C6C197006D17218");
    EXPECT_EQ(JarDigestText(Bytes(std::string(64, 'a'))), "014842D480B571495A4A0363793F7367");
    EXPECT_EQ(JarDigestText(Bytes(std::string(1000000, 'a'))), "7707D6AE4E027C70EEA2A935C2296F21");
}

} // namespace
