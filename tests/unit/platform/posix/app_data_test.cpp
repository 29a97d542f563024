// The POSIX stand-ins of the two application data folders, as values: the user's cache folder
// from the environment, and the machine-wide one made under the machine root, or the folder
// that could not be made with the system's reason.
#include "platform/app_data.h"
#include "tests/unit/runtime/machine_root_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(PosixUserCacheFolderTest, ComesFromXdgCacheHomeElseFromHome) {
    const struct {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<std::string> folder;
    } cases[] = {
        {"/xdg/cache", "/home/u", "/xdg/cache"},
        {"relative/cache", "/home/u", "/home/u/.cache"}, // only an absolute path counts
        {std::nullopt, "/home/u", "/home/u/.cache"},
        {std::nullopt, "/", "/.cache"},
        {std::nullopt, "home/u", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {"/" + std::string(2000, 'x'), std::nullopt, "/" + std::string(2000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        const EnvironmentValue xdg("XDG_CACHE_HOME", c.xdg);
        const EnvironmentValue home("HOME", c.home);
        EXPECT_EQ(platform::UserCacheFolder(), c.folder);
    }
}

using PosixCommonAppDataTest = MachineRootTest;

TEST_F(PosixCommonAppDataTest, MakesVarTmpStickyUnderTheMachineRoot) {
    const platform::SystemResult<std::string> folder = platform::CommonAppDataFolder();
    ASSERT_TRUE(folder) << folder.Failure().text;
    EXPECT_EQ(*folder, (root / "var" / "tmp").string());
    struct stat info {};
    ASSERT_EQ(stat(folder->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
}

TEST_F(PosixCommonAppDataTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    std::ofstream(root / "var") << "a file where the folder belongs";
    const platform::SystemResult<std::string> folder = platform::CommonAppDataFolder();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.Failure().path, (root / "var").string());
    EXPECT_EQ(folder.Failure().error, platform::SystemError::kNotAFolder);
    EXPECT_EQ(folder.Failure().text, "Not a directory\n");
}

} // namespace
