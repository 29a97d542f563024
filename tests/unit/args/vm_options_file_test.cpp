// The user's VM options file: one option a line, comments, and the lines that are refused.
#include "args/vm_options_file.h"

#include <gtest/gtest.h>

namespace {

TEST(VmOptionsFile, OptionsCommentsAndBlanks) {
    const VmOptionsFileContent content = ParseVmOptionsFile(
        "\xEF\xBB\xBF# memory for large models\n-Xmx2g\r\n\n   \t\n  -Dapp.mode=fast  \n"
        "  # indented comment\n-Dpath=C:\\Program Files\\App\n-Xss4m");
    EXPECT_EQ(content.options,
              (std::vector<std::string>{"-Xmx2g", "-Dapp.mode=fast",
                                        "-Dpath=C:\\Program Files\\App", "-Xss4m"}));
    EXPECT_TRUE(content.badLines.empty());
}

TEST(VmOptionsFile, BadLinesAreNamedByNumberAndLeftOut) {
    const std::string longest(kVmOptionsFileLineLimit, 'x');
    const std::string text = "-Xmx1g\n"
                             "Xmx2g\n"
                             "-Dtab=\x01here\n"
                             "-" +
                             longest + "\n" + "-" + longest.substr(1) + "\n" + "-Dlast=1\n";
    const VmOptionsFileContent content = ParseVmOptionsFile(text);
    ASSERT_EQ(content.badLines.size(), 3u);
    EXPECT_EQ(content.badLines[0].lineNumber, 2);
    EXPECT_EQ(content.badLines[0].reason, "not a VM option: Xmx2g");
    EXPECT_EQ(content.badLines[1].lineNumber, 3);
    EXPECT_EQ(content.badLines[2].lineNumber, 4);
    EXPECT_EQ(content.badLines[2].reason, "longer than 1023 bytes");
    // A line of exactly the limit is an option.
    ASSERT_EQ(content.options.size(), 3u);
    EXPECT_EQ(content.options[1].size(), kVmOptionsFileLineLimit);
    EXPECT_EQ(content.options[2], "-Dlast=1");
}

TEST(VmOptionsFile, PathBesideTheExecutable) {
#ifdef _WIN32
    EXPECT_EQ(VmOptionsFilePath("C:\\Apps\\Tool\\bin\\tool.exe"),
              "C:\\Apps\\Tool\\bin\\tool.vmoptions");
#else
    EXPECT_EQ(VmOptionsFilePath("/opt/tool/bin/tool"), "/opt/tool/bin/tool.vmoptions");
    EXPECT_EQ(VmOptionsFilePath("/opt/tool/bin/tool.bin"), "/opt/tool/bin/tool.vmoptions");
#endif
    EXPECT_EQ(VmOptionsFilePath(""), "");
}

} // namespace
