// Version ranges as the packer writes them and feature versions as release files give them.
#include "runtime/java_version.h"

#include <gtest/gtest.h>

namespace {

// Checks the parsing of Java version ranges, their bounds, and the number lists by which versions
// are ordered. A table of RangeCase rows drives one parameterized test, which parses the text,
// compares the ends and writes the range back; the other tests call the range and number functions
// directly.
struct RangeCase {
    const char* text;
    bool valid;
    int minimum;
    int maximum; // 0: open
};

class JavaVersionRangeParsing : public testing::TestWithParam<RangeCase> {};

TEST_P(JavaVersionRangeParsing, ReadsOrRefuses) {
    const RangeCase& c = GetParam();
    const auto range = ParseJavaVersionRange(c.text);
    ASSERT_EQ(range.has_value(), c.valid) << c.text;
    // A refused text has no range to look into; the ASSERT above has already confirmed that
    // refusal was expected.
    if (!range)
        return;
    EXPECT_EQ(range->minimum, c.minimum);
    EXPECT_EQ(range->maximum.value_or(0), c.maximum);
    // The text must survive the round trip: "17" is open upwards while "8..8" is closed, so
    // neither may be written in the other's form.
    EXPECT_EQ(JavaVersionRangeText(*range), c.text);
}

// Refused are reversed or half-given ranges, dotted versions, zero, signs, spaces, a third part,
// and a number too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, JavaVersionRangeParsing,
    testing::Values(RangeCase{"17", true, 17, 0}, RangeCase{"17..21", true, 17, 21},
                    RangeCase{"8..8", true, 8, 8}, RangeCase{"21..17", false, 0, 0},
                    RangeCase{"", false, 0, 0}, RangeCase{"..", false, 0, 0},
                    RangeCase{"17..", false, 0, 0}, RangeCase{"..21", false, 0, 0},
                    RangeCase{"1.8", false, 0, 0}, RangeCase{"0", false, 0, 0},
                    RangeCase{"+17", false, 0, 0}, RangeCase{" 17", false, 0, 0},
                    RangeCase{"17 ", false, 0, 0}, RangeCase{"99999999999999999999", false, 0, 0},
                    RangeCase{"17..21..25", false, 0, 0}));

TEST(JavaVersionRange, ContainsBothEndsAndNothingOutside) {
    const JavaVersionRange closed{17, 21};
    EXPECT_FALSE(VersionRangeContains(closed, 16));
    EXPECT_TRUE(VersionRangeContains(closed, 17));
    EXPECT_TRUE(VersionRangeContains(closed, 21));
    EXPECT_FALSE(VersionRangeContains(closed, 22));
    const JavaVersionRange open{17, std::nullopt};
    EXPECT_TRUE(VersionRangeContains(open, 25));
    EXPECT_FALSE(VersionRangeContains(open, 11));
}

TEST(VersionNumbers, OrderRuntimesOfOneFeatureVersion) {
    // The build number after "+" is left out, and in the next case the leading "1." of the old
    // scheme is dropped, so 1.8.0_392 compares as 8.0.392.
    EXPECT_EQ(VersionNumbersOf("17.0.15+6"), (std::vector<int>{17, 0, 15}));
    EXPECT_EQ(VersionNumbersOf("1.8.0_392"), (std::vector<int>{8, 0, 392}));
    EXPECT_EQ(VersionNumbersOf("21-ea"), (std::vector<int>{21}));
    EXPECT_TRUE(VersionNumbersOf("x17").empty());
    // A 1 followed by anything but "." is feature version 1, not the old scheme.
    EXPECT_EQ(VersionNumbersOf("1_803..92"), (std::vector<int>{1, 803}));
    // Numbers are compared, not characters: 8 is below 10, though as text "10" would sort before
    // "8".
    EXPECT_LT(VersionNumbersOf("17.0.8"), VersionNumbersOf("17.0.10"));
    // A list that is the beginning of a longer one orders first.
    EXPECT_LT(VersionNumbersOf("17"), VersionNumbersOf("17.0.1"));
}

} // namespace
