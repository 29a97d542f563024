#include "payload/class_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct Vector {
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Vector kRfc1321[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890"
     "1234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

TEST(CacheMd5, MatchesTheRfc1321TestSuiteAsUpperCaseText) {
    for (const Vector& v : kRfc1321) {
        const std::optional<std::string> text =
            ComputeMd5Hex(v.message, static_cast<std::uint32_t>(std::strlen(v.message)));
        ASSERT_TRUE(text) << "the system's crypto library is missing";
        EXPECT_EQ(*text, v.digest) << '"' << v.message << '"';
    }
}

TEST(CacheMd5, HashesTheWholeSpanAcrossBlockBoundaries) {
    // A million 'a' characters, the long vector of the FIPS 180 family, known for MD5 too.
    const std::string million(1000000, 'a');
    const std::optional<std::string> text =
        ComputeMd5Hex(million.data(), static_cast<std::uint32_t>(million.size()));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "7707D6AE4E027C70EEA2A935C2296F21");
}

} // namespace
