#include "platform/command_words.h"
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

TEST(UpdateCommandLine, FormattedPartIsCutAtTheLimitBeforeTheAppendedText) {
    const std::string client = "/c";
    struct Case {
        std::size_t updatePathLength;
        std::size_t checkFormattedLength; // of the part before " -check"
    };
    // "/c b " + update path + " /d/" is 9 characters plus the update path.
    const Case cases[] = {{1014, 1023}, {1013, 1022}, {1015, 1023}, {3000, 1023}};
    for (const auto& c : cases) {
        const std::string updatePath(c.updatePathLength, 'u');
        const UpdateLineFields fields{client.c_str(), "b", updatePath.c_str(), "/d/", '/'};
        const std::string check = BuildUpdateCheckLine(fields);
        EXPECT_EQ(check.size(), c.checkFormattedLength + 7) << c.updatePathLength;
        EXPECT_TRUE(check.ends_with(" -check")) << c.updatePathLength;

        const char* arguments[] = {"arg"};
        const std::string apply = BuildUpdateApplyLine(fields, 1, arguments);
        ASSERT_TRUE(apply.ends_with(" arg"));
        EXPECT_LE(apply.size() - 4, kUpdateLineFormattedLimit) << c.updatePathLength;
        EXPECT_EQ(apply.substr(0, 9), "/c b uuuu");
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
