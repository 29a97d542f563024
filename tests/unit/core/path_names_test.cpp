// Cutting paths at their last separator under the Windows and the POSIX conventions.
#include "core/path_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct PathNameCase {
    const char* path;
    PathConventions conventions;
    const char* dirName;
    const char* baseName;
    const char* parentFolder;
};

class PathNamesTest : public ::testing::TestWithParam<PathNameCase> {};

TEST_P(PathNamesTest, SplitAtTheLastSeparatorAfterTheDrive) {
    const PathNameCase& c = GetParam();
    EXPECT_EQ(DirName(c.path, c.conventions), c.dirName);
    EXPECT_EQ(BaseName(c.path, c.conventions), c.baseName);
    EXPECT_EQ(ParentFolder(c.path, c.conventions), c.parentFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathNamesTest,
    ::testing::Values(PathNameCase{"/opt/app/run", kPosixPaths, "/opt/app/", "run", "/opt/app"},
                      PathNameCase{"/run", kPosixPaths, "/", "run", ""},
                      PathNameCase{"run", kPosixPaths, "", "run", "."},
                      PathNameCase{"/opt/app/", kPosixPaths, "/opt/app/", "", "/opt/app"},
                      PathNameCase{"C:\\a\\b.exe", kPosixPaths, "", "C:\\a\\b.exe", "."},
                      PathNameCase{"C:\\a\\b.exe", kWindowsPaths, "C:\\a\\", "b.exe", "C:\\a"},
                      PathNameCase{"C:/a/b.exe", kWindowsPaths, "C:/a/", "b.exe", "C:/a"},
                      PathNameCase{"C:b.exe", kWindowsPaths, "C:", "b.exe", "C:"},
                      PathNameCase{"b.exe", kWindowsPaths, "", "b.exe", "."},
                      PathNameCase{"", kWindowsPaths, "", "", "."}));

struct AncestorCase {
    const char* path;
    PathConventions conventions;
    int levels;
    std::optional<std::string> folder;
};

class AncestorFolderTest : public ::testing::TestWithParam<AncestorCase> {};

// A launcher two levels below its home; too few separators must not yield the current folder.
TEST_P(AncestorFolderTest, ClimbsWhileThereAreFolders) {
    const AncestorCase& c = GetParam();
    EXPECT_EQ(AncestorFolder(c.path, c.levels, c.conventions), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AncestorFolderTest,
    ::testing::Values(
        AncestorCase{"/opt/app/bin/run", kPosixPaths, 2, "/opt/app"},
        AncestorCase{"/bin/run", kPosixPaths, 2, ""},
        AncestorCase{"/run", kPosixPaths, 2, std::nullopt},
        AncestorCase{"run", kPosixPaths, 1, std::nullopt},
        AncestorCase{"C:\\jre\\bin\\server\\jvm.dll", kWindowsPaths, 2, "C:\\jre\\bin"},
        AncestorCase{"C:\\bin\\Wendmoor.exe", kWindowsPaths, 2, "C:"},
        AncestorCase{"C:\\Wendmoor.exe", kWindowsPaths, 2, std::nullopt},
        AncestorCase{"\\\\host\\share\\bin\\a.exe", kWindowsPaths, 2, "\\\\host\\share"}));

} // namespace
