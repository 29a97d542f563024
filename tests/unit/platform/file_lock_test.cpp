// A lock file held through its owned handle: taken once, refused as busy while its owner holds
// it, free again once the owner is gone. Runs on Linux and, under Wine, on Windows.
#include "platform/private_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

TEST(FileLockTest, ABusyLockIsRefusedUntilItsOwnerLetsGo) {
    // A folder of this run's own: other test runs of the machine take locks of their own.
    const fs::path folder =
        fs::temp_directory_path() / ("wendmoor-file-lock-test-" + platform::UniqueFileTag());
    fs::create_directories(folder);
    const std::string path = (folder / "archive.lock").string();
    {
        platform::SystemResult<platform::OwnedFile> first = platform::TryTakeFileLock(path.c_str());
        ASSERT_TRUE(first) << first.Failure().text;

        const auto second = platform::TryTakeFileLock(path.c_str());
        ASSERT_FALSE(second);
        EXPECT_EQ(second.Failure().error, platform::SystemError::kBusy) << second.Failure().text;

        // Moving the handle keeps the lock: only its last owner lets go of it.
        platform::OwnedFile moved = std::move(first).Value();
        EXPECT_FALSE(platform::TryTakeFileLock(path.c_str()));
    }
    EXPECT_TRUE(platform::TryTakeFileLock(path.c_str()));
    fs::remove_all(folder);
}

} // namespace
