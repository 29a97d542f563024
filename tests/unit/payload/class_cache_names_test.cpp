#include "payload/class_cache_names.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CacheDigestText, WritesEachByteHighNibbleFirstInUpperCase) {
    const unsigned char digest[16] = {0x00, 0x01, 0x0A, 0x10, 0x7F, 0x80, 0xAB, 0xCD,
                                      0xEF, 0xF0, 0xFF, 0x5A, 0xA5, 0x09, 0x90, 0x3C};
    char text[kDigestTextLength + 1];
    WriteDigestText(digest, text);
    EXPECT_STREQ(text, "00010A107F80ABCDEFF0FF5AA509903C");
}

struct NameCase {
    const char* fileName;
    const char* baseName;
    bool own;
};

class CacheFileNameMatch : public testing::TestWithParam<NameCase> {};

TEST_P(CacheFileNameMatch, TakesOnlyThisLaunchersCacheFiles) {
    const NameCase& c = GetParam();
    EXPECT_EQ(IsOwnCacheFileName(c.fileName, c.baseName), c.own)
        << c.fileName << " for " << c.baseName;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CacheFileNameMatch,
    testing::Values(NameCase{"App.0123456789ABCDEF0123456789ABCDEF.dat", "App", true},
                    NameCase{"app.0123456789abcdef0123456789abcdef.DAT", "App", true},
                    NameCase{"App.v2.dat", "App", true},
                    // another launcher whose base name begins with this one
                    NameCase{"AppTool.1234.dat", "App", false},
                    NameCase{"App.Tool.1234.dat", "App", false},
                    // unrelated files and unfinished writes
                    NameCase{"App.log", "App", false}, NameCase{"App.dat", "App", false},
                    NameCase{"App..dat", "App", false}, NameCase{"~77-5-0.tmp", "App", false},
                    NameCase{"App.1234.datx", "App", false}, NameCase{"Ap.1234.dat", "App", false},
                    NameCase{"App.1234.dat", "", false}));

// Fills a text of the given length with 'x'.
std::string Text(std::size_t length) {
    return std::string(length, 'x');
}

TEST(CachePathBounds, APathThatFillsTheBufferExactlyFitsAndOneMoreByteDoesNot) {
    constexpr std::size_t kSize = 260;
    const std::string dir = "/c";
    // "/c/<base>.D.dat": dir + separator + base + ".D.dat" (6) + terminator.
    const std::size_t fixed = dir.size() + 1 + 6;
    for (std::size_t baseLength : {kSize - 1 - fixed, kSize - fixed}) {
        char buffer[kSize];
        std::memset(buffer, '#', sizeof buffer);
        const std::string base = Text(baseLength);
        const bool fits =
            ComposeCacheFilePath(buffer, sizeof buffer, dir.c_str(), base.c_str(), "D");
        EXPECT_EQ(fits, baseLength == kSize - 1 - fixed) << baseLength;
        if (fits)
            EXPECT_EQ(std::strlen(buffer), kSize - 1);
        else
            EXPECT_STREQ(buffer, "") << "a path that does not fit leaves no partial text";
    }
}

TEST(CachePathBounds, EveryCompositionRefusesTooLongInput) {
    const std::string longText = Text(300);
    char buffer[260];
    EXPECT_FALSE(ComposeCacheFolderPath(buffer, sizeof buffer, longText.c_str(), false));
    EXPECT_FALSE(ComposeCacheFolderPath(buffer, sizeof buffer, longText.c_str(), true));
    EXPECT_FALSE(ComposeSearchPattern(buffer, sizeof buffer, longText.c_str(), "App"));
    EXPECT_FALSE(ComposeEntryPath(buffer, sizeof buffer, "/c", longText.c_str()));
    EXPECT_FALSE(ComposeCacheFileName(buffer, sizeof buffer, longText.c_str(), "D"));
    EXPECT_FALSE(ComposeTemporaryName(buffer, sizeof buffer, longText.c_str()));
    // The cache folder itself fits, but the folder with its cache level does not.
    const std::string nearlyFull = Text(260 - 1 - 9);
    EXPECT_TRUE(ComposeCacheFolderPath(buffer, sizeof buffer, nearlyFull.c_str(), false));
    EXPECT_FALSE(ComposeCacheFolderPath(buffer, sizeof buffer, nearlyFull.c_str(), true));
}

TEST(CachePathBounds, ComposesThePlatformsShapes) {
    char buffer[260];
    const std::string s(1, platform::kDirSeparator);
    ASSERT_TRUE(ComposeCacheFolderPath(buffer, sizeof buffer, "R", true));
    EXPECT_EQ(std::string(buffer), "R" + s + ".corvane" + s + "cache");
    ASSERT_TRUE(ComposeCacheFilePath(buffer, sizeof buffer, "F", "App", "ab"));
    EXPECT_EQ(std::string(buffer), "F" + s + "App.ab.dat");
    ASSERT_TRUE(ComposeSearchPattern(buffer, sizeof buffer, "F", "App"));
    EXPECT_EQ(std::string(buffer), "F" + s + "App*.*");
}

TEST(CachePathCompare, IgnoresOnlyTheCaseOfAsciiLetters) {
    EXPECT_TRUE(SamePathIgnoringCase("/C/App.abc.dat", "/c/APP.ABC.DAT"));
    EXPECT_FALSE(SamePathIgnoringCase("/c/App.abc.dat", "/c/App.abc.da"));
    EXPECT_FALSE(SamePathIgnoringCase("/c/App.\xC4.dat", "/c/App.\xE4.dat"));
}

} // namespace

TEST(CacheTemporaryNames, NameTheirWriterSoThatADeadWritersFileCanGo) {
    char name[64];
    ASSERT_TRUE(ComposeTemporaryName(name, sizeof name, "4294967295-999999-7"));
    EXPECT_STREQ(name, "~4294967295-999999-7.tmp");
    EXPECT_EQ(TemporaryWriterOf(name), 4294967295u);
    EXPECT_EQ(TemporaryWriterOf("~123-4-5.tmp"), 123u);
    for (const char* notOne : {"~-4-5.tmp", "~123.tmp", "~4294967296-1.tmp", "~12a-1.tmp",
                               "123-4-5.tmp", "~123-4-5.dat", "~1-.tm", "App.~1-2.tmp", ""})
        EXPECT_EQ(TemporaryWriterOf(notOne), 0u) << notOne;
}
