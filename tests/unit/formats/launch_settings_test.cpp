#include "formats/launch_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LaunchSettings Read(std::string_view text) {
    LaunchSettingsReading reading = ReadLaunchSettings(text);
    EXPECT_EQ(reading.ignored, std::vector<std::string>{}) << text;
    return reading.settings;
}

TEST(LaunchSettings, EmptyTextIsTheDefault) {
    EXPECT_EQ(Read(""), LaunchSettings{});
    EXPECT_EQ(Read("\n\n"), LaunchSettings{});
}

TEST(LaunchSettings, EveryNameOfTheTableFillsItsField) {
    LaunchSettings expected;
    expected.quiet = true;
    expected.passArguments = true;
    expected.noJar = true;
    expected.findInstalledJava = true;
    expected.javaVersion = JavaVersionRange{17, 21};
    expected.noJavaMessage = "Install Java 17 first.";
    expected.downloadUrl = "https://example.com/java";
    expected.optionsFile = true;
    expected.classDataArchive = true;
    EXPECT_EQ(Read("quiet\npass-arguments\nno-jar\nfind-installed-java\njava-version=17..21\n"
                   "no-java-message=Install Java 17 first.\ndownload-url=https://example.com/java\n"
                   "options-file\nclass-data-archive\n"),
              expected);
}

TEST(LaunchSettings, LastLineOfANameWinsAndAMissingFinalLineEndIsFine) {
    const LaunchSettings settings = Read("java-version=11\njava-version=17");
    EXPECT_EQ(settings.javaVersion, (JavaVersionRange{17, std::nullopt}));
}

struct JavaVersionCase {
    std::string value;
    std::optional<JavaVersionRange> range; // nothing: the line is ignored
};

class JavaVersionValues : public testing::TestWithParam<JavaVersionCase> {};

TEST_P(JavaVersionValues, AreFeatureVersionsOrARange) {
    const LaunchSettingsReading reading = ReadLaunchSettings("java-version=" + GetParam().value);
    EXPECT_EQ(reading.settings.javaVersion, GetParam().range);
    EXPECT_EQ(reading.ignored.size(), GetParam().range ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JavaVersionValues,
    testing::Values(JavaVersionCase{"17", JavaVersionRange{17, std::nullopt}},
                    JavaVersionCase{"8..8", JavaVersionRange{8, 8}},
                    JavaVersionCase{"17..25", JavaVersionRange{17, 25}},
                    JavaVersionCase{"", std::nullopt}, JavaVersionCase{"0", std::nullopt},
                    JavaVersionCase{"1.8", std::nullopt}, JavaVersionCase{"17..", std::nullopt},
                    JavaVersionCase{"..21", std::nullopt}, JavaVersionCase{"21..17", std::nullopt},
                    JavaVersionCase{"17...21", std::nullopt}, JavaVersionCase{"+17", std::nullopt},
                    JavaVersionCase{" 17", std::nullopt},
                    JavaVersionCase{"99999999999", std::nullopt}));

struct IgnoredCase {
    std::string text;
    std::string reason;
};

class IgnoredLines : public testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredLines, AreNamedAndLeaveTheOtherSettings) {
    const LaunchSettingsReading reading =
        ReadLaunchSettings("quiet\n" + GetParam().text + "\nno-jar\n");
    EXPECT_EQ(reading.ignored, std::vector<std::string>{GetParam().reason});
    EXPECT_TRUE(reading.settings.quiet);
    EXPECT_TRUE(reading.settings.noJar);
    EXPECT_FALSE(reading.settings.passArguments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredLines,
    testing::Values(
        IgnoredCase{"splash-screen=logo.png", "unknown launch setting 'splash-screen'"},
        IgnoredCase{"Quiet", "unknown launch setting 'Quiet'"},
        IgnoredCase{"quiet\r", "unknown launch setting 'quiet\r'"},
        IgnoredCase{" pass-arguments", "unknown launch setting ' pass-arguments'"},
        IgnoredCase{"pass-arguments=yes", "launch setting 'pass-arguments' takes no value"},
        IgnoredCase{"no-java-message", "launch setting 'no-java-message' needs a value"},
        IgnoredCase{"java-version=1.8", "launch setting 'java-version': '1.8' is not MIN or "
                                        "MIN..MAX (feature versions, as 17..21)"},
        IgnoredCase{"java-version=21..17", "launch setting 'java-version': '21..17' ends below "
                                           "its start"},
        IgnoredCase{"download-url=http://example.com/java",
                    "launch setting 'download-url': 'http://example.com/java' is not an https:// "
                    "address"},
        IgnoredCase{"download-url=https://", "launch setting 'download-url': 'https://' is not an "
                                             "https:// address"},
        IgnoredCase{"download-url=https://a b", "launch setting 'download-url': 'https://a b' is "
                                                "not an https:// address"}));

TEST(LaunchSettings, ValuesKeepEveryByteButTheirTwoEscapes) {
    const LaunchSettings settings =
        Read("no-java-message=Line one\\nC:\\\\Java\\\\ = \\t \\ \xC3\xA9\xE2\x82\xAC=\\\n");
    EXPECT_EQ(settings.noJavaMessage, "Line one\nC:\\Java\\ = \\t \\ \xC3\xA9\xE2\x82\xAC=\\");
}

TEST(LaunchSettings, FormattedTextReadsBackAsWritten) {
    const std::vector<std::string> values = {"",   "plain", "two\nlines\n", "back\\slash\\n",
                                             "\\", "a=b",   "\r\n\t",       "\xC3\xA9"};
    for (const std::string& value : values) {
        const std::string text =
            FormatLaunchSettings({{"quiet", std::nullopt}, {"no-java-message", value}});
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << value;
        EXPECT_EQ(Read(text).noJavaMessage, value);
        EXPECT_TRUE(Read(text).quiet);
    }
    EXPECT_EQ(
        FormatLaunchSettings(
            {{"quiet", std::nullopt}, {"java-version", "17..21"}, {"no-java-message", "a\\b\nc"}}),
        "quiet\njava-version=17..21\nno-java-message=a\\\\b\\nc\n");
}

TEST(LaunchSettings, TableNamesAreUniqueAndFindable) {
    std::vector<std::string_view> names;
    for (const LaunchSettingRow& row : LaunchSettingRows()) {
        EXPECT_EQ(FindLaunchSetting(row.name), &row);
        EXPECT_EQ(std::count(names.begin(), names.end(), row.name), 0) << row.name;
        EXPECT_EQ(row.name.find_first_of("=\\\n"), std::string_view::npos);
        names.push_back(row.name);
    }
    EXPECT_EQ(FindLaunchSetting("quiet=1"), nullptr);
}

} // namespace
