// Names whose ANSI form in a double-byte code page holds a 0x5C ("\") trail byte. The launcher's
// texts are UTF-8, where no byte of a character is ever "\", so the names split whole; the ANSI
// form is listed to show why each case is here (949 has no such trail byte: its case must work
// all the same).
#include "core/executable_path.h"
#include "core/path_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DoubleByteCase {
    int codePage;
    const char* name;     // UTF-8
    const char* ansiName; // the same name in the code page
    bool ansiHasTrail5C;
};

class DoubleByteNamesTest : public ::testing::TestWithParam<DoubleByteCase> {};

TEST_P(DoubleByteNamesTest, SplitWholeAsFolderAndAsFileName) {
    const DoubleByteCase& c = GetParam();
    EXPECT_EQ(std::string(c.ansiName).find('\\') != std::string::npos, c.ansiHasTrail5C);
    const std::string folder = std::string("C:\\") + c.name + "\\bin\\";
    const std::string path = folder + c.name + ".exe";
    EXPECT_EQ(DirName(path, kWindowsPaths), folder);
    EXPECT_EQ(BaseName(path, kWindowsPaths), std::string(c.name) + ".exe");
    EXPECT_EQ(ParentFolder(folder + "app.exe", kWindowsPaths), folder.substr(0, folder.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, DoubleByteNamesTest,
    ::testing::Values(DoubleByteCase{932, "表計算", "\x95\x5C\x8C\x76\x8E\x5A", true},
                      DoubleByteCase{932, "ソフト", "\x83\x5C\x83\x74\x83\x67", true},
                      DoubleByteCase{936, "乗", "\x81\x5C", true},
                      DoubleByteCase{949, "한글", "\xC7\xD1\xB1\xDB", false},
                      DoubleByteCase{950, "功能", "\xA5\x5C\xAF\xE0", true}),
    [](const auto& info) {
        return std::to_string(info.param.codePage) + "_" + std::to_string(info.index);
    });

} // namespace
