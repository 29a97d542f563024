// UTF-8 and UTF-16 of the launcher's texts: every text Windows can hand over comes back unchanged.
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RoundTripCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class UnicodeRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(UnicodeRoundTripTest, ConvertsBothWaysAndCountsTheUnits) {
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(platform::Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(platform::Utf16Length(c.utf8), c.utf16.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeRoundTripTest,
    ::testing::Values(
        RoundTripCase{"empty", "", u""},
        RoundTripCase{"ascii", "C:\\App\\bin\\app.exe", u"C:\\App\\bin\\app.exe"},
        RoundTripCase{"latin", "J\xC3\xBCrgen", u"J\u00FCrgen"},
        RoundTripCase{"cjk", "\xE8\xA1\xA8\xE8\xA8\x88\xE7\xAE\x97", u"\u8868\u8A08\u7B97"},
        RoundTripCase{"beyond the first plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        // A file name may hold a lone surrogate: its 3-byte form keeps it.
        RoundTripCase{"lone high surrogate", "a\xED\xA0\x80z",
                      std::u16string{u'a', char16_t(0xD800), u'z'}},
        RoundTripCase{"lone low surrogate", "\xED\xBF\xBF", std::u16string{char16_t(0xDFFF)}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = (c == ' ') ? '_' : c;
        return name;
    });

struct MalformedCase {
    std::string utf8;
    std::u16string utf16;
};

class MalformedUtf8Test : public ::testing::TestWithParam<MalformedCase> {};

// Each bad byte becomes one U+FFFD and the bytes after it are read afresh, so a broken text
// never swallows the separator or the character that follows it.
TEST_P(MalformedUtf8Test, BecomesReplacementCharactersWithoutLosingWhatFollows) {
    EXPECT_EQ(platform::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedUtf8Test,
    ::testing::Values(MalformedCase{"\x95\\x", u"\uFFFD\\x"},         // an ANSI lead byte
                      MalformedCase{"\xE8\xA1\\", u"\uFFFD\uFFFD\\"}, // cut 3-byte sequence
                      MalformedCase{"\xC0\xAF", u"\uFFFD\uFFFD"},     // overlong "/"
                      MalformedCase{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // > U+10FFFF
                      MalformedCase{"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"}));

// A byte limit keeps whole characters only; a text that fits is kept as it is.
TEST(Utf8PrefixWithin, KeepsWholeCharactersWithinTheLimit) {
    struct Case {
        std::string utf8;
        std::size_t maxBytes;
        std::string prefix;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 2, "ab"},
        {"a\xC3\xBC", 2, "a"}, // two-byte character, one byte kept
        {"a\xC3\xBC", 3, "a\xC3\xBC"},
        {"\xE8\xA1\xA8x", 2, ""}, // three-byte character at the start
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 7, "\xF0\x9F\x98\x80"},
        {"\x95\x95\x95", 1, "\x95"}, // not UTF-8: each malformed byte is a character of its own
        {"a\xC3z", 2, "a\xC3"},
        {"a\xED\xA0\x80z", 3, "a"}, // a lone surrogate of a file name in its 3-byte form
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8PrefixWithin(c.utf8, c.maxBytes), c.prefix)
            << c.utf8 << " within " << c.maxBytes;
}

} // namespace
