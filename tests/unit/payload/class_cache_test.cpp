#include "payload/class_cache.h"
#include "payload/resource_catalogue.h"

#include "tests/unit/rfc1321_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(CacheMd5, MatchesTheRfc1321TestSuiteAsUpperCaseText) {
    for (const Md5Vector& v : kRfc1321) {
        const Result<std::string> text =
            ComputeMd5Hex(v.message, static_cast<std::uint32_t>(std::strlen(v.message)));
        ASSERT_TRUE(text) << "the system's crypto library is missing";
        EXPECT_EQ(*text, v.digest) << '"' << v.message << '"';
    }
}

TEST(CacheMd5, HashesTheWholeSpanAcrossBlockBoundaries) {
    // A million 'a' characters, the long vector of the FIPS 180 family, known for MD5 too.
    const std::string million(1000000, 'a');
    const Result<std::string> text =
        ComputeMd5Hex(million.data(), static_cast<std::uint32_t>(million.size()));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "7707D6AE4E027C70EEA2A935C2296F21");
}

// The test program carries no resources: the cache's lookups give the lines a launcher without
// them prints, on the streams it prints them to, and the launch goes on after them.
TEST(CarriedResources, AMissingPayloadOrMd5SumTextIsALineThatEndsNothing) {
    const Result<CarriedBytes> classes = FindClassesResource("#1000");
    ASSERT_FALSE(classes);
    EXPECT_EQ(classes.GetReport().text,
              "Unable to load CLASSES Resource #1000 (Resource not found)\n");
    EXPECT_EQ(classes.GetReport().channel, ReportChannel::kErrorLine);
    EXPECT_FALSE(classes.GetReport().endsLaunch);

    // Left out in a quiet launch: a launcher may do without the text.
    const Result<CarriedBytes> md5Sum = FindMd5SumResource();
    ASSERT_FALSE(md5Sum);
    EXPECT_EQ(md5Sum.GetReport().text, "Unable to load MD5-SUM Resource (Resource not found)\n");
    EXPECT_EQ(md5Sum.GetReport().channel, ReportChannel::kErrorNotice);
    EXPECT_FALSE(md5Sum.GetReport().endsLaunch);
}

} // namespace
