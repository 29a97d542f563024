// The packer's command line, VM-OPTIONS in the form an embedded VM takes, version information
// and the launch settings text.
#include "pack/compose_resources.h"
#include "pack/options/launch_setting_options.h"
#include "pack/launcher_format.h"
#include "pack/options/pack_options.h"
#include "pack/pe/version_info.h"
#include "pack/options/vm_options_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PackRequest Parse(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("wendmoor-pack")};
    for (std::string& word : words)
        argv.push_back(word.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Refusal(const std::vector<std::string>& words) {
    try {
        Parse(words);
    } catch (const PackError& error) {
        return error.what();
    }
    return "(accepted)";
}

} // namespace

TEST(PackOptions, EveryRowIsInTheUsageText) {
    const std::string usage = UsageText();
    for (const PackOption& option : PackOptions()) {
        const std::string shown = std::string(option.name) +
                                  (option.valueName ? std::string(" ") + option.valueName : "");
        EXPECT_NE(usage.find("  " + shown + " "), std::string::npos) << option.name;
        EXPECT_TRUE(option.apply) << option.name;
    }
}

TEST(PackOptions, SetsWhatTheRowsSay) {
    const PackRequest request =
        Parse({"in", "--main-class", "a.B", "out", "--md5-sum", "abc", "--remove", "CLASS-PATH",
               "--version-info", "ProductName=P=Q", "--version-info", "FileVersion=1.2",
               "--no-summary", "--vm-options", "-Xss2m"});
    EXPECT_EQ(request.positional, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(request.mainClass, "a.B");
    EXPECT_EQ(request.vmOptions, "-Xss2m");
    EXPECT_FALSE(request.summary);
    ASSERT_EQ(request.changes.size(), 2u);
    EXPECT_EQ(request.changes[0].type, "MD5-SUM");
    EXPECT_EQ(request.changes[0].bytes, (Bytes{'a', 'b', 'c'}));
    EXPECT_TRUE(request.changes[1].remove);
    ASSERT_EQ(request.versionInfo.size(), 2u);
    EXPECT_EQ(request.versionInfo[0], (std::pair<std::string, std::string>{"ProductName", "P=Q"}));
}

TEST(PackOptions, RefusesWhatCannotCount) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"in", "out", "--jar", "a.jar", "--jar", "b.jar"}, "--jar is given twice"},
        {{"in", "out", "--icon", "a.ico", "--icon", "a.ico"}, "--icon is given twice"},
        {{"in", "out", "--no-summary", "--no-summary"}, "--no-summary is given twice"},
        {{"in", "out", "--main-class"}, "--main-class needs a value (NAME)"},
        {{"in", "out", "--colour", "red"}, "unknown option --colour"},
        {{"in", "out", "--resource", "CLASSES"}, "--resource takes TYPE=FILE"},
        {{"in", "out", "--remove", "ICON"}, "unknown resource type 'ICON'"},
        {{"in", "out", "--version-info", "FileVersion"}, "--version-info takes FIELD=VALUE"},
        {{"in", "out", "--main-class", std::string(1024, 'a')}, "1024 bytes"},
        {{"in", "out", "--main-class", ""}, "--main-class names no class"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Refusal(c.words).find(c.message), std::string::npos)
            << c.message << ": " << Refusal(c.words);
    EXPECT_EQ(Refusal({"in", "out", "--remove", "CLASSES", "--remove", "MD5-SUM"}), "(accepted)");
}

TEST(PackLaunchSettings, OneLinePerSettingInTableOrderWithLineBreaksAndBackslashesEscaped) {
    EXPECT_EQ(LaunchSettingsText({{"no-java-message", "Java is missing.\nSee C:\\help"},
                                  {"quiet", std::nullopt},
                                  {"java-version", "17..21"}}),
              "quiet\njava-version=17..21\nno-java-message=Java is missing.\\nSee C:\\\\help\n");
}

TEST(PackVmOptions, TwoWordOptionsBecomeOneWord) {
    struct Case {
        std::string given;
        std::string written;
        std::size_t rewrites;
    };
    const Case cases[] = {
        {"-Xmx1g --add-opens java.base/java.lang=ALL-UNNAMED",
         "-Xmx1g --add-opens=java.base/java.lang=ALL-UNNAMED", 1},
        {"--add-modules   jdk.incubator.vector  -Dx=1", "--add-modules=jdk.incubator.vector  -Dx=1",
         1},
        {"--module-path #mods --add-exports a/b=c --enable-native-access ALL-UNNAMED",
         "--module-path=#mods --add-exports=a/b=c --enable-native-access=ALL-UNNAMED", 3},
        {"--add-opens=a/b=c --add-reads a=b", "--add-opens=a/b=c --add-reads=a=b", 1},
        {"-cp --add-opens -Xss2m", "-cp --add-opens -Xss2m", 0}, // a launcher switch's value
        {"-jre 17 -Dfile=@home", "-jre 17 -Dfile=@home", 0},
        {"-Dtitle=My%20App", "-Dtitle=My%20App", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const VmOptionsText text = ToEmbeddedForm(c.given);
        EXPECT_EQ(text.text, c.written) << c.given;
        EXPECT_EQ(text.rewrites.size(), c.rewrites) << c.given;
    }
    EXPECT_EQ(ToEmbeddedForm("--add-opens a/b=c").rewrites[0],
              "'--add-opens a/b=c' -> '--add-opens=a/b=c'");
}

TEST(PackVmOptions, OptionsOnlyTheJavaCommandKnowsAreRefused) {
    for (const char* refused : {"-jar app.jar", "-splash:s.png", "--source 21", "--source=21",
                                "@args.txt", "%40args.txt", "-m mod/a.B", "--module=mod",
                                "-version", "--dry-run", "-Xmx1g --add-opens", "--list-modules"})
        EXPECT_THROW(ToEmbeddedForm(refused), PackError) << refused;
    EXPECT_NO_THROW(ToEmbeddedForm("-Djar=-jar -Dsplash=-splash: -cp @lib"));
}

TEST(PackVersionInfo, NumbersOfTheFixedPart) {
    struct Case {
        const char* text;
        std::uint32_t high;
        std::uint32_t low;
    };
    const Case cases[] = {{"1.2.3.4", 0x00010002, 0x00030004},
                          {"7", 0x00070000, 0},
                          {"65535.0.1", 0xFFFF0000, 0x00010000},
                          {"2.5-beta (x)", 0x00020005, 0},
                          {"10.20.30.40 build 7", 0x000A0014, 0x001E0028}};
    for (const Case& c : cases) {
        const FixedVersion version = ParseFixedVersion("FileVersion", c.text);
        EXPECT_EQ(version.high, c.high) << c.text;
        EXPECT_EQ(version.low, c.low) << c.text;
    }
    for (const char* bad : {"", "v1.2", "1.65536", "1.2.3.4.5", "1..2", "123456"})
        EXPECT_THROW(ParseFixedVersion("FileVersion", bad), PackError) << bad;
}

TEST(PackVersionInfo, BlocksAreAlignedAndSized) {
    const Bytes info = BuildVersionInfo({{"ProductName", "Wendmoor Demo"}, {"FileVersion", "1.2"}});
    EXPECT_EQ(ReadU16(info, 0, ""), info.size()); // the root block holds everything
    EXPECT_EQ(ReadU16(info, 2, ""), 52);          // the fixed part
    // "VS_VERSION_INFO" and its terminator end at 6 + 32 = 38; the fixed part starts at 40.
    EXPECT_EQ(ReadU32(info, 40, ""), 0xFEEF04BDu);
    EXPECT_EQ(ReadU32(info, 48, ""), 0x00010002u);
    EXPECT_THROW(BuildVersionInfo({{"ProductName", std::string("a\0b", 3)}}), PackError);
}

TEST(PackManifest, OnlyAnAssemblyOfTheSideBySideSchemaIsAManifest) {
    const std::string good = "\xEF\xBB\xBF<?xml version=\"1.0\"?><assembly "
                             "xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>";
    EXPECT_NO_THROW(CheckApplicationManifest(Bytes(good.begin(), good.end())));
    for (const std::string bad : {std::string("<html/>"), std::string("<assembly/>"),
                                  std::string("\xFF\xFE<\0a\0", 6), std::string()})
        EXPECT_THROW(CheckApplicationManifest(Bytes(bad.begin(), bad.end())), PackError) << bad;
}

// Packing again: what LAUNCHER carries stays unless it is named or removed; a line of a setting
// this packer does not know (a newer launcher's) stays as it was, after the known ones.
TEST(PackLaunchSettings, PackingAgainMergesWithTheCarriedSettings) {
    const std::vector<LaunchSettingLine> carried =
        ReadLaunchSettingLines("quiet\nsplash=a.png\njava-version=11\njava-version=17\n");
    struct Case {
        const char* what;
        std::vector<LaunchSettingLine> chosen;
        std::vector<std::string> removed;
        std::string text;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"nothing named",
         {},
         {},
         "quiet\njava-version=17\nsplash=a.png\n",
         {"quiet", "java-version", "splash"}},
        {"a new one joins in its row",
         {{"pass-arguments", std::nullopt}},
         {},
         "quiet\npass-arguments\njava-version=17\nsplash=a.png\n",
         {"quiet", "java-version", "splash"}},
        {"a value named anew",
         {{"java-version", "21"}},
         {},
         "quiet\njava-version=21\nsplash=a.png\n",
         {"quiet", "splash"}},
        {"removed by name", {}, {"quiet", "splash"}, "java-version=17\n", {"java-version"}},
        {"all removed", {}, {"quiet", "splash", "java-version"}, "", {}},
    };
    for (const Case& c : cases) {
        const MergedLaunchSettings merged = MergeLaunchSettings(carried, c.chosen, c.removed);
        EXPECT_EQ(merged.text, c.text) << c.what;
        EXPECT_EQ(merged.kept, c.kept) << c.what;
    }
    EXPECT_THROW(MergeLaunchSettings(carried, {{"quiet", std::nullopt}}, {"quiet"}), PackError);
    EXPECT_THROW(MergeLaunchSettings(carried, {}, {"loud"}), PackError);
    EXPECT_NO_THROW(MergeLaunchSettings({}, {}, {"no-jar"})) << "a known setting not carried";
}
