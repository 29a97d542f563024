#include "pack/jar/manifest_class_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string classPath;
    std::vector<std::string> entries;
    std::string linuxOption;
    std::string windowsOption;
};

class ManifestClassPath : public testing::TestWithParam<Case> {};

TEST_P(ManifestClassPath, RelativeEntriesBecomeExecutableRelative) {
    const Case& c = GetParam();
    const std::vector<std::string> entries = RelativeClassPathEntries(c.classPath);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(ExecutableRelativeClassPath(entries, ':', '/'), c.linuxOption);
    EXPECT_EQ(ExecutableRelativeClassPath(entries, ';', '\\'), c.windowsOption);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManifestClassPath,
    testing::Values(
        Case{"lib/dep.jar", {"lib/dep.jar"}, "#lib/dep.jar", "#lib\\dep.jar"},
        Case{"a.jar  lib/b.jar\tc/",
             {"a.jar", "lib/b.jar", "c/"},
             "#a.jar:#lib/b.jar:#c/",
             "#a.jar;#lib\\b.jar;#c\\"},
        Case{"../shared/x.jar", {"../shared/x.jar"}, "#../shared/x.jar", "#..\\shared\\x.jar"},
        Case{"my%20lib.jar %7e.jar 100%.jar %4",
             {"my lib.jar", "~.jar", "100%.jar", "%4"},
             "#my lib.jar:#~.jar:#100%.jar:#%4",
             "#my lib.jar;#~.jar;#100%.jar;#%4"},
        Case{"file:/opt/x.jar http://host/y.jar /abs/z.jar C:/w.jar keep.jar",
             {"keep.jar"},
             "#keep.jar",
             "#keep.jar"},
        Case{"dir/a:b.jar", {"dir/a:b.jar"}, "#dir/a:b.jar", "#dir\\a:b.jar"}, Case{"", {}, "", ""},
        Case{"   ", {}, "", ""}));

} // namespace

namespace {

TEST(ManifestClassPathWarning, NamesTheEntriesTheGivenClassPathLacks) {
    EXPECT_EQ(ManifestClassPathWarning("lib/a.jar lib/b.jar", "#lib/a.jar", ':', '/'),
              "warning: the jar's manifest has Class-Path: lib/a.jar lib/b.jar\n"
              "  the launcher runs the jar from its cache folder, where these are not found; "
              "with them installed beside the launcher,\n"
              "  --class-path '#lib/b.jar' finds them (or --no-jar runs the jar in place)\n");
    EXPECT_EQ(ManifestClassPathWarning("lib/a.jar", "", ';', '\\'),
              "warning: the jar's manifest has Class-Path: lib/a.jar\n"
              "  the launcher runs the jar from its cache folder, where these are not found; "
              "with them installed beside the launcher,\n"
              "  --class-path '#lib\\a.jar' finds them (or --no-jar runs the jar in place)\n");
}

TEST(ManifestClassPathWarning, NothingWhenEveryEntryIsFoundAnyway) {
    EXPECT_EQ(
        ManifestClassPathWarning("lib/a.jar lib/b.jar", "x.jar:#lib/b.jar:#lib/a.jar", ':', '/'),
        std::nullopt);
    EXPECT_EQ(ManifestClassPathWarning("file:/opt/a.jar /b.jar", "", ':', '/'), std::nullopt);
    EXPECT_EQ(ManifestClassPathWarning("", "", ':', '/'), std::nullopt);
    EXPECT_NE(ManifestClassPathWarning("lib/a.jar", "#lib/a.jar.old", ':', '/'), std::nullopt);
}

TEST(ManifestClassPathForArchive, TakesTheLocalAbsoluteFilesOnly) {
    EXPECT_EQ(AbsoluteFileClassPathEntries("lib/a.jar /opt/b.jar file:/opt/c%20d.jar "
                                           "http://host/e.jar file://host/f.jar //host/g.jar "
                                           "\tfile:/opt/h.jar"),
              (std::vector<std::string>{"/opt/b.jar", "/opt/c d.jar", "/opt/h.jar"}));
    EXPECT_TRUE(AbsoluteFileClassPathEntries("a.jar ../b.jar").empty());
}

TEST(ManifestClassPathForArchive, AppendsWhatTheClassPathDoesNotNameYet) {
    struct Case {
        const char* given;
        std::vector<std::string> entries;
        const char* text;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"", {"/a.jar", "/b.jar"}, "/a.jar:/b.jar", {"/a.jar", "/b.jar"}},
        {" ", {"/a.jar"}, "/a.jar", {"/a.jar"}}, // the delivered launcher's placeholder
        {"#lib/x.jar", {"/a.jar"}, "#lib/x.jar:/a.jar", {"/a.jar"}},
        {"/a.jar:#x.jar:", {"/a.jar", "/b.jar"}, "/a.jar:#x.jar:/b.jar", {"/b.jar"}},
        {"", {"/a.jar", "/a.jar"}, "/a.jar", {"/a.jar"}},
        {"", {"/odd:name.jar"}, "", {}}, // would split into two entries
    };
    for (const Case& c : cases) {
        std::vector<std::string> added;
        EXPECT_EQ(AppendMissingEntries(c.given, c.entries, ':', &added), c.text) << c.given;
        EXPECT_EQ(added, c.added) << c.given;
    }
}

} // namespace
