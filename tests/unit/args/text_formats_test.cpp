// The VM-OPTIONS and CLASS-PATH text formats, with Windows and POSIX separators.
#include "core/path_conventions.h"
#include "args/text_formats.h"
#include "core/path_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

std::optional<std::string> TextOf(char* text) {
    Text owned(text);
    if (!owned)
        return std::nullopt;
    return std::string(owned.get());
}

// What the second parsing pass gets from a VM-OPTIONS resource: prepared, split, decoded.
// Why there are none goes to refusal.
std::optional<std::vector<std::string>> Tokens(const std::string& resource, const char* directory,
                                               std::string* refusal = nullptr) {
    const Result<std::string> prepared =
        PrepareVmOptionsText(resource.data(), resource.size(), directory);
    if (refusal)
        *refusal = prepared ? std::string() : prepared.GetReport().text;
    if (!prepared)
        return std::nullopt;
    EXPECT_TRUE(prepared.Notes().empty());
    std::vector<std::string> tokens;
    for (const std::string& piece : SplitVmOptionsText(prepared->c_str()))
        tokens.push_back(*TextOf(UnescapeToken(piece.c_str())));
    return tokens;
}

using Strings = std::vector<std::string>;

struct UnescapeCase {
    std::string token;
    std::string decoded;
};

class UnescapeTokenTest : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeTokenTest, DecodesOnlyPercentWithTwoHexDigits) {
    EXPECT_EQ(TextOf(UnescapeToken(GetParam().token.c_str())), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, UnescapeTokenTest,
    ::testing::Values(UnescapeCase{"-Dtitle=My%20App", "-Dtitle=My App"},
                      UnescapeCase{"-Dx=100%", "-Dx=100%"}, UnescapeCase{"-Dx=%4", "-Dx=%4"},
                      UnescapeCase{"%2f%2F", "//"}, UnescapeCase{"%23%25%2525", "#%%25"},
                      UnescapeCase{"%4a%4A%ff", "JJ\xff"}, UnescapeCase{"%g1%1g", "%g1%1g"},
                      // A decoded NUL ends the token.
                      UnescapeCase{"-Dx=a%00b", "-Dx=a"},
                      // Bytes above 127 are never digits, and pass through untouched.
                      UnescapeCase{"%\xc3\xa9-%4\xb0-\xe9", "%\xc3\xa9-%4\xb0-\xe9"},
                      UnescapeCase{"", ""}, UnescapeCase{"%", "%"}));

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    std::optional<std::string> result;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, ReplacesNonOverlappingOccurrencesOfTheInputOnly) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(TextOf(ReplaceAll(c.text, c.pattern, c.replacement)), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    ::testing::Values(ReplaceCase{"aaa", "aa", "X", "Xa"}, ReplaceCase{"aXa", "a", "aa", "aaXaa"},
                      ReplaceCase{"#lib#", "#", "C:\\A #\\", "C:\\A #\\libC:\\A #\\"},
                      ReplaceCase{"a b", "x", "y", "a b"}, ReplaceCase{"a b", " ", " ", "a b"},
                      ReplaceCase{"a b", nullptr, "y", "a b"},
                      ReplaceCase{"a b", " ", nullptr, "a b"}, ReplaceCase{"a b", "", "y", "a b"},
                      ReplaceCase{nullptr, " ", "y", std::nullopt}));

struct DirectoryCase {
    const char* path;
    PathConventions conventions;
    const char* directory;
};

class ExecutableDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(ExecutableDirectoryTest, KeepsDriveAndTrailingSeparator) {
    const DirectoryCase& c = GetParam();
    EXPECT_EQ(DirName(c.path, c.conventions), c.directory);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecutableDirectoryTest,
    ::testing::Values(DirectoryCase{"C:\\Program Files\\Demo\\demo.exe", kWindowsPaths,
                                    "C:\\Program Files\\Demo\\"},
                      DirectoryCase{"C:/Apps/demo.exe", kWindowsPaths, "C:/Apps/"},
                      DirectoryCase{"C:demo.exe", kWindowsPaths, "C:"},
                      DirectoryCase{"\\\\server\\share\\demo.exe", kWindowsPaths,
                                    "\\\\server\\share\\"},
                      DirectoryCase{"/opt/demo app/bin/demo", kPosixPaths, "/opt/demo app/bin/"},
                      DirectoryCase{"/opt/a\\b", kPosixPaths, "/opt/"},
                      DirectoryCase{"demo", kPosixPaths, ""}));

struct VmOptionsCase {
    std::string resource;
    const char* directory;
    std::optional<Strings> tokens;
};

class VmOptionsTokensTest : public ::testing::TestWithParam<VmOptionsCase> {};

TEST_P(VmOptionsTokensTest, SplitsAtSpacesAndExpandsTheFolder) {
    const VmOptionsCase& c = GetParam();
    EXPECT_EQ(Tokens(c.resource, c.directory), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VmOptionsTokensTest,
    ::testing::Values(
        // A space of the folder stays inside its token.
        VmOptionsCase{"-Xmx512m  -Dapp.home=# -cp #lib\\x.jar", "C:\\Program Files\\Demo\\",
                      Strings{"-Xmx512m", "-Dapp.home=C:\\Program Files\\Demo\\", "-cp",
                              "C:\\Program Files\\Demo\\lib\\x.jar"}},
        VmOptionsCase{" -Dapp.home=#lib/ ", "/opt/demo app/",
                      Strings{"-Dapp.home=/opt/demo app/lib/"}},
        // A "%" of the folder is no escape; an escaped "#" is no folder.
        VmOptionsCase{"-Dd=# -Dh=%23", "D:\\Save%20As\\", Strings{"-Dd=D:\\Save%20As\\", "-Dh=#"}},
        // A delimiter byte of the folder's name stays inside its token: no option of its own.
        VmOptionsCase{"-Dapp.home=#",
                      "/tmp/x\x01-Dinjected=", Strings{"-Dapp.home=/tmp/x\x01-Dinjected="}},
        VmOptionsCase{"     ", "D:\\app\\", Strings{}}, VmOptionsCase{"", "D:\\app\\", Strings{}},
        // Tabs and line breaks are token characters; 0x01 separates like a space.
        VmOptionsCase{"-Xmx1g\n", "D:\\app\\", Strings{"-Xmx1g\n"}},
        VmOptionsCase{"-Da=1\t-Db=2\r\n -Dc", "D:\\app\\", Strings{"-Da=1\t-Db=2\r\n", "-Dc"}},
        VmOptionsCase{"\x01-Da\x01\x01-Db\x01", "D:\\app\\", Strings{"-Da", "-Db"}},
        // A NUL byte ends the text early.
        VmOptionsCase{std::string("-Da -Db\0-Dc", 11), "D:\\app\\", Strings{"-Da", "-Db"}},
        // Without the executable's folder a "#" is never resolved against the current folder.
        VmOptionsCase{"-Xmx1g -cp #lib\\x.jar", nullptr, std::nullopt},
        VmOptionsCase{"-Xmx1g -Dh=%23", nullptr, Strings{"-Xmx1g", "-Dh=#"}}));

TEST(VmOptionsTextTest, SizeLimitIs1023Bytes) {
    const std::string fits = "-Dx=" + std::string(1019, 'a');
    ASSERT_EQ(fits.size(), 1023u);
    std::string refusal;
    EXPECT_EQ(Tokens(fits, "D:\\app\\", &refusal), Strings{fits});
    EXPECT_EQ(refusal, "");

    EXPECT_EQ(Tokens(fits + "b", "D:\\app\\", &refusal), std::nullopt);
    EXPECT_EQ(refusal, "VM-Options too long (1024)\n");
}

TEST(VmOptionsTextTest, MissingResourceGivesNothingSilently) {
    const Result<std::string> prepared = PrepareVmOptionsText(nullptr, 0, "D:\\app\\");
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.GetReport().text, "");
    EXPECT_FALSE(prepared.GetReport().endsLaunch);
}

TEST(VmOptionsTextTest, UnknownFolderIsReported) {
    std::string refusal;
    EXPECT_EQ(Tokens("-cp #x.jar", nullptr, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "VM-Options not used: the executable's folder is unknown\n");
}

struct ClassPathCase {
    std::string resource;
    const char* directory;
    const char* home;
    PathConventions conventions;
    std::string text;
    Strings dropped;
    std::string folderWithSeparator = {};
};

class ClassPathTextTest : public ::testing::TestWithParam<ClassPathCase> {};

TEST_P(ClassPathTextTest, ExpandsEntriesEachWithItsSeparator) {
    const ClassPathCase& c = GetParam();
    const ClassPathExpansion expansion = ExpandClassPathText(c.resource.data(), c.resource.size(),
                                                             c.directory, c.home, c.conventions);
    EXPECT_EQ(expansion.text, c.text);
    EXPECT_EQ(expansion.droppedEntries, c.dropped);
    EXPECT_EQ(expansion.folderWithSeparator, c.folderWithSeparator);
}

const std::string kLongName(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Texts, ClassPathTextTest,
    ::testing::Values(
        ClassPathCase{"#lib\\a.jar;;@lib\\ext\\b.jar;c.jar",
                      "D:\\app\\",
                      "D:\\app\\jre",
                      kWindowsPaths,
                      "D:\\app\\lib\\a.jar;D:\\app\\jre\\lib\\ext\\b.jar;c.jar;",
                      {}},
        ClassPathCase{"#lib/a.jar::@lib/ext/b.jar:c.jar",
                      "/opt/app/",
                      "/opt/app/jre",
                      kPosixPaths,
                      "/opt/app/lib/a.jar:/opt/app/jre/lib/ext/b.jar:c.jar:",
                      {}},
        ClassPathCase{";;;", "D:\\app\\", "D:\\jre", kWindowsPaths, "", {}},
        ClassPathCase{"", "D:\\app\\", "D:\\jre", kWindowsPaths, "", {}},
        // Spaces are entry characters, "%" is not decoded, "#" and "@" count only first; an
        // entry of blanks alone would name a folder below the current one and is left out.
        ClassPathCase{" ;my lib%20.jar;a#b@c.jar;\t ;",
                      "D:\\app\\",
                      "D:\\jre",
                      kWindowsPaths,
                      "my lib%20.jar;a#b@c.jar;",
                      {}},
        // The delivered resource of one blank counts as none.
        ClassPathCase{" ", "/opt/", "/jre", kPosixPaths, "", {}},
        // A folder holding the separator is reported, never split into pieces.
        ClassPathCase{"a.jar:#lib/b.jar",
                      "/My:App/",
                      "/jre",
                      kPosixPaths,
                      "a.jar:/My:App/lib/b.jar:",
                      {},
                      "/My:App/"},
        ClassPathCase{"#a.jar;@lib\\b.jar",
                      "D:\\app\\",
                      "D:\\semi;colon",
                      kWindowsPaths,
                      "D:\\app\\a.jar;D:\\semi;colon\\lib\\b.jar;",
                      {},
                      "D:\\semi;colon"},
        // Only the folders put in count: a separator of the entry itself is the maker's.
        ClassPathCase{"#a.jar", "C:\\app\\", "C:\\jre", kWindowsPaths, "C:\\app\\a.jar;", {}},
        // On Linux ";" is an ordinary character of a file name.
        ClassPathCase{"a;b.jar:#c.jar", "/opt/", "/jre", kPosixPaths, "a;b.jar:/opt/c.jar:", {}},
        ClassPathCase{std::string("a.jar;b.jar\0;c.jar", 17),
                      "D:\\",
                      "D:\\jre",
                      kWindowsPaths,
                      "a.jar;b.jar;",
                      {}},
        // Longer than the format's 259 characters: kept whole, never cut.
        ClassPathCase{"#" + kLongName, "/opt/", "/jre", kPosixPaths, "/opt/" + kLongName + ":", {}},
        // Without the executable's folder, "#" entries are left out, the others stay.
        ClassPathCase{"#a.jar;@b.jar;c.jar", nullptr, "D:\\jre", kWindowsPaths,
                      "D:\\jre\\b.jar;c.jar;", Strings{"#a.jar"}}));

struct ClassPathValueCase {
    const char* name;
    Strings tokens; // decoded VM-OPTIONS tokens, "#" already put in
    const char* folder;
    char separator;
    bool splits;
};

class ClassPathValueTest : public ::testing::TestWithParam<ClassPathValueCase> {};

TEST_P(ClassPathValueTest, FolderWithTheSeparatorInAClassPathValueIsFound) {
    const ClassPathValueCase& c = GetParam();
    std::vector<char*> tokens;
    for (const std::string& token : c.tokens)
        tokens.push_back(const_cast<char*>(token.c_str()));
    EXPECT_EQ(ClassPathValueSplitsFolder(static_cast<int>(tokens.size()), tokens.data(), c.folder,
                                         c.separator),
              c.splits);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ClassPathValueTest,
    ::testing::Values(
        ClassPathValueCase{"cp", {"-cp", "/My:App/bin/../lib/x.jar"}, "/My:App/bin/", ':', true},
        ClassPathValueCase{"classpath",
                           {"-Xmx1g", "-classpath", "a.jar:/My:App/bin/b.jar"},
                           "/My:App/bin/",
                           ':',
                           true},
        ClassPathValueCase{"windows", {"-cp", "D:\\a;b\\x.jar"}, "D:\\a;b\\", ';', true},
        // Other options may hold the folder: only a class path is split by the VM.
        ClassPathValueCase{"property", {"-Dapp.home=/My:App/bin/"}, "/My:App/bin/", ':', false},
        // The value of another switch is no class path, and a "-cp" without a value has none.
        ClassPathValueCase{
            "jre_value", {"-jre", "-cp", "/My:App/bin/"}, "/My:App/bin/", ':', false},
        ClassPathValueCase{"last_word", {"-Dx=/My:App/bin/", "-cp"}, "/My:App/bin/", ':', false},
        // A folder without the separator, or a value that does not hold it, splits nothing.
        ClassPathValueCase{
            "plain_folder", {"-cp", "/opt/app/bin/x.jar"}, "/opt/app/bin/", ':', false},
        ClassPathValueCase{"other_path", {"-cp", "/opt/x.jar:y.jar"}, "/My:App/bin/", ':', false},
        ClassPathValueCase{"no_folder", {"-cp", "x.jar"}, nullptr, ':', false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
