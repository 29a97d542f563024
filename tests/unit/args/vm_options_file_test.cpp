// The user's VM options file: one option a line, comments, and the lines that are refused.
#include "args/vm_options_file.h"

#include "platform/ansi_text.h"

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

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool ansiCodePage;
    std::string text;    // when decoded
    std::string refusal; // when refused
};

class VmOptionsFileDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(VmOptionsFileDecoding, GivesUtf8OrSaysWhyNot) {
    const DecodeCase& c = GetParam();
    const VmOptionsFileText decoded = DecodeVmOptionsFile(c.bytes, c.ansiCodePage);
    EXPECT_EQ(decoded.refusal, c.refusal);
    EXPECT_EQ(decoded.text, c.text);
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(
    Texts, VmOptionsFileDecoding,
    testing::Values(
        DecodeCase{"Utf8",
                   "-Dname=Gr\xC3\xBC\xC3\x9F"
                   "e\n",
                   false,
                   "-Dname=Gr\xC3\xBC\xC3\x9F"
                   "e\n",
                   ""},
        DecodeCase{"Utf8WithMark", "\xEF\xBB\xBF-Xmx1g\n", false, "\xEF\xBB\xBF-Xmx1g\n", ""},
        // Notepad's "Unicode": UTF-16LE with its mark; "Unicode big endian" the other order.
        DecodeCase{"Utf16LittleEndian", "\xFF\xFE-\0X\0\xFC\0\r\0\n\0"s, false, "-X\xC3\xBC\r\n",
                   ""},
        DecodeCase{"Utf16BigEndian", "\xFE\xFF\0-\0X\x30\x42"s, false, "-X\xE3\x81\x82", ""},
        DecodeCase{"Utf16CutInsideACharacter", "\xFF\xFE-\0X"s, false, "",
                   "it ends inside a UTF-16 character"},
        // Notepad's "ANSI" (cp1252 "Gr\xFC\xDF" "e" on line 2) where there is no code page.
        DecodeCase{"AnsiBytesRefused",
                   "-Xmx1g\n-Dname=Gr\xFC\xDF"
                   "e\n",
                   false, "", "line 2 is not UTF-8"},
        DecodeCase{"OverlongFormRefused", "-Dx=\xC0\xAF", false, "", "line 1 is not UTF-8"},
        DecodeCase{"SurrogateRefused", "\n\n-Dx=\xED\xA0\x80", false, "", "line 3 is not UTF-8"},
        DecodeCase{"CutCharacterRefused", "-Dx=\xE2\x82", false, "", "line 1 is not UTF-8"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(VmOptionsFileDecoding, AnsiBytesAreReadInTheCodePageWhereThereIsOne) {
    const VmOptionsFileText decoded = DecodeVmOptionsFile("-Dname=Gr\xFC\xDF"
                                                          "e",
                                                          true);
    EXPECT_TRUE(decoded.refusal.empty());
    EXPECT_EQ(decoded.text, platform::AnsiToUtf8("-Dname=Gr\xFC\xDF"
                                                 "e"));
}

TEST(VmOptionsFile, EachOptionKeepsItsLine) {
    const VmOptionsFileContent content = ParseVmOptionsFile("# c\n-Xmx1g\n\nbad\n-Xfoo\n");
    EXPECT_EQ(content.optionLines, (std::vector<int>{2, 5}));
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
