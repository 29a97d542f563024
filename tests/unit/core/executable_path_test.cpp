#include "core/diagnostics.h"
#include "core/executable_path.h"

#include <gtest/gtest.h>

#include <string>

TEST(SplitPath, SplitsLikeTheRuntimeLibrarysPathSplitter) {
    struct Case {
        std::string path;
        std::string directory;
        std::string fileName;
        std::string extension;
    };
    // The Linux build: only "/" separates folders and there is no drive.
    const Case cases[] = {
        {"/opt/app/Wendmoor_d", "/opt/app/", "Wendmoor_d", ""},
        {"/opt/app.v2/launcher", "/opt/app.v2/", "launcher", ""}, // a dot in a folder name
        {"/opt/app/My.App.v2", "/opt/app/", "My.App", ".v2"},     // the last dot counts
        {"/opt/app/.hidden", "/opt/app/", "", ".hidden"},
        {"/opt/app/trailing.", "/opt/app/", "trailing", "."},
        {"/opt/app/", "/opt/app/", "", ""},
        {"plain", "", "plain", ""},
        {"C:\\dir\\app.exe", "", "C:\\dir\\app", ".exe"}, // backslash is no separator here
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.drive, "") << c.path;
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.fileName, c.fileName) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
}

TEST(ExecutablePath, NamesTheRunningExecutable) {
    const std::string path = ReadExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(SplitPath(path).fileName, "wendmoor_unit_tests");
    EXPECT_EQ(GetExecutableBaseName(), "wendmoor_unit_tests");
}
