#include "payload/class_cache.h"

#include "tests/unit/rfc1321_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(CacheMd5, MatchesTheRfc1321TestSuiteAsUpperCaseText) {
    for (const Md5Vector& v : kRfc1321) {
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
