#include "platform/command_words.h"
#include "platform/unicode_text.h"
#include "update/update_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const UpdateLineFields kWindowsDemo{"c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe", "demo",
                                    "D:\\Updates\\demo", "C:\\Apps\\Demo\\", '\\'};
const UpdateLineFields kLinuxDemo{"/opt/Larkspire/Larkrun_d", "demo", "/srv/updates/demo",
                                  "/opt/demo/", '/'};

TEST(UpdateCommandLine, CheckLineOfTheDemoApplication) {
    EXPECT_EQ(BuildUpdateCheckLine(kWindowsDemo),
              "c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe demo D:\\Updates\\demo "
              "C:\\Apps\\Demo\\ -check");
    EXPECT_EQ(BuildUpdateCheckLine(kLinuxDemo),
              "/opt/Larkspire/Larkrun_d demo /srv/updates/demo /opt/demo/ -check");
}

TEST(UpdateCommandLine, ApplyLineJoinsDirectoryAndBaseNameWithASecondSeparator) {
    const char* arguments[] = {"a.txt", "-x"};
    EXPECT_EQ(BuildUpdateApplyLine(kWindowsDemo, 2, arguments),
              "c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe demo D:\\Updates\\demo "
              "C:\\Apps\\Demo\\ C:\\Apps\\Demo\\\\demo a.txt -x");
    EXPECT_EQ(BuildUpdateApplyLine(kLinuxDemo, 2, arguments),
              "/opt/Larkspire/Larkrun_d demo /srv/updates/demo /opt/demo/ /opt/demo//demo a.txt "
              "-x");
    EXPECT_EQ(BuildUpdateApplyLine(kLinuxDemo, 0, nullptr),
              "/opt/Larkspire/Larkrun_d demo /srv/updates/demo /opt/demo/ /opt/demo//demo");
}

TEST(UpdateCommandLine, FieldsAreNeitherQuotedNorTrimmed) {
    const UpdateLineFields fields{"/c", "my app", " up date ", "/d ir/", '/'};
    const char* arguments[] = {"two words", ""};
    EXPECT_EQ(BuildUpdateCheckLine(fields), "/c my app  up date  /d ir/ -check");
    EXPECT_EQ(BuildUpdateApplyLine(fields, 2, arguments),
              "/c my app  up date  /d ir/ /d ir//my app two words ");
}

// What a Windows client receives: a cut that split a character would come back changed.
bool IsWholeUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)) == text;
}

TEST(UpdateCommandLine, FormattedPartIsCutAtTheLimitAndACharacterStartBeforeTheAppendedText) {
    const std::string client = "/c";
    const std::string euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    struct Case {
        const char* what;
        std::string updatePath;
        std::size_t checkFormattedLength; // of the part before " -check"
    };
    // "/c b " + update path + " /d/" is 9 bytes plus the update path; byte 1023 is the first
    // one past the limit.
    const Case cases[] = {
        {"ends at the limit", std::string(1014, 'u'), 1023},
        {"one byte below the limit", std::string(1013, 'u'), 1022},
        {"one byte over the limit", std::string(1015, 'u'), 1023},
        {"far over the limit", std::string(3000, 'u'), 1023},
        {"two-byte character split", std::string(1017, 'u') + "\xC3\xA9", 1022},
        {"three-byte character split after one byte", std::string(1017, 'u') + euro, 1022},
        {"three-byte character split after two bytes", std::string(1016, 'u') + euro, 1021},
        {"three-byte character ending at the limit", std::string(1015, 'u') + euro, 1023},
        {"four-byte character split after three bytes", std::string(1015, 'u') + smile, 1020},
        {"four-byte character ending at the limit", std::string(1014, 'u') + smile, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateLineFields fields{client.c_str(), "b", c.updatePath.c_str(), "/d/", '/'};
        const std::string check = BuildUpdateCheckLine(fields);
        EXPECT_EQ(check.size(), c.checkFormattedLength + 7);
        EXPECT_TRUE(check.ends_with(" -check"));
        EXPECT_TRUE(IsWholeUtf8(check));

        const char* arguments[] = {"arg"};
        const std::string apply = BuildUpdateApplyLine(fields, 1, arguments);
        ASSERT_TRUE(apply.ends_with(" arg"));
        EXPECT_LE(apply.size() - 4, kUpdateLineFormattedLimit);
        EXPECT_EQ(apply.substr(0, 9), "/c b uuuu");
        EXPECT_TRUE(IsWholeUtf8(apply));
    }
}

TEST(UpdateCommandLine, AppendedArgumentsAreNotCut) {
    const std::string longArgument(5000, 'a');
    const char* arguments[] = {longArgument.c_str()};
    const std::string apply = BuildUpdateApplyLine(kLinuxDemo, 1, arguments);
    EXPECT_TRUE(apply.ends_with(" " + longArgument));
}

TEST(UpdateCommandLine, ClientSeesTheLineSplitAtBlanks) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe demo D:\\Updates\\demo "
         "C:\\Apps\\Demo\\ "
         "-check",
         {"c:\\Program", "Files", "(x86)\\Larkspire\\Larkrun_d.exe", "demo", "D:\\Updates\\demo",
          "C:\\Apps\\Demo\\", "-check"}},
        {"/c a  b\tc ", {"/c", "a", "b", "c"}},
        {"/c \"quoted words\"", {"/c", "\"quoted", "words\""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SplitAtBlanks(c.line), c.words) << c.line;
}

} // namespace
