// Cutting paths at their last separator under the Windows and the POSIX conventions.
#include "core/path_names.h"

#include <gtest/gtest.h>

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

} // namespace
