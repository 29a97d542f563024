// The POSIX backend's failures: errno mapped onto the small set of kinds callers decide on, the
// system's text kept, and libraries that cannot be loaded saying why.
#include "platform/library.h"
#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using platform::SystemError;

// Several codes share a kind, such as EACCES and EPERM, because callers decide on the kind; a code
// without a kind of its own, here EIO, becomes kOther.
TEST(PosixSystemErrorTest, ErrnoValuesMapOntoTheKindsCallersDecideOn) {
    const struct {
        int code;
        SystemError error;
    } cases[] = {
        {0, SystemError::kNone},
        {ENOENT, SystemError::kNotFound},
        {EACCES, SystemError::kAccessDenied},
        {EPERM, SystemError::kAccessDenied},
        {EEXIST, SystemError::kExists},
        {ENOTDIR, SystemError::kNotAFolder},
        {ELOOP, SystemError::kLoop},
        {ENOSPC, SystemError::kNoSpace},
        {EDQUOT, SystemError::kNoSpace},
        {ENAMETOOLONG, SystemError::kTooLong},
        {EBUSY, SystemError::kBusy},
        {EWOULDBLOCK, SystemError::kBusy}, // a lock another process holds
        {EINVAL, SystemError::kInvalid},
        {EIO, SystemError::kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(platform::TranslateSystemError(static_cast<std::uint32_t>(c.code)), c.error);
    }
}

TEST(PosixSystemErrorTest, TheLastFailureKeepsTheCodeAndTheSystemsText) {
    // Set right before the call that reads it, since a library call in between could overwrite
    // errno.
    errno = ENOENT;
    const platform::SystemFailure failure = platform::LastSystemFailure();
    EXPECT_EQ(failure.error, SystemError::kNotFound);
    EXPECT_EQ(failure.code, static_cast<std::uint32_t>(ENOENT));
    // The stored text ends in a newline. DescribeSystemFailure has to drop it before it adds the
    // code, or the description would break across two lines.
    EXPECT_EQ(failure.text, "No such file or directory\n");
    EXPECT_EQ(platform::DescribeSystemFailure(failure),
              "No such file or directory (error code " + std::to_string(ENOENT) + ")");
}

// Gives each test a real folder for library files and removes it with its content afterwards.
class PosixLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("wendmoor-library-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// A VM library that is missing, or a file that is no library, fails with the loader's reason;
// nothing is left open to close.
TEST_F(PosixLibraryTest, AVmLibraryThatCannotLoadSaysWhy) {
    // The folders lib and server are not created either, so the path already fails at a parent
    // folder; that still counts as kNotFound.
    const std::string missing = (folder_ / "lib" / "server" / "libjvm.so").string();
    const auto absent = platform::OpenVmLibrary(missing.c_str(), nullptr);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.Failure().error, SystemError::kNotFound);
    EXPECT_NE(absent.Failure().text.find("libjvm.so"), std::string::npos) << absent.Failure().text;

    // This file exists and can be read, so the refusal comes from its content. Just the presence
    // of a reason is checked, not its kind or wording.
    const std::string text = (folder_ / "libnotalibrary.so").string();
    std::ofstream(text) << "not an ELF file\n";
    const auto refused = platform::OpenVmLibrary(text.c_str(), nullptr);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.Failure().text.empty());
}

TEST_F(PosixLibraryTest, ASystemLibraryIsOwnedUntilItsOwnerGoes) {
    auto libc = platform::OpenSystemLibrary("libc.so.6");
    ASSERT_TRUE(libc) << libc.Failure().text;
    // Finding a symbol through the handle shows that it refers to a loaded library and is not
    // merely non-null.
    EXPECT_NE(platform::FindLibrarySymbol(libc->Get(), "getpid"), nullptr);
    // Value() is called on an rvalue so that the library moves out of the result; libc must not be
    // used after this line.
    platform::OwnedLibrary moved = std::move(libc).Value();
    EXPECT_TRUE(moved);

    // A bare name without a folder is looked up by the loader, and its message has to name the
    // library that was not found.
    const auto none = platform::OpenSystemLibrary("libwendmoor-no-such-library.so");
    ASSERT_FALSE(none);
    EXPECT_NE(none.Failure().text.find("libwendmoor-no-such-library.so"), std::string::npos);
}

} // namespace
