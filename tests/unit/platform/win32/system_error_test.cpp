// The Windows backend's failures, run under Wine from CTest: GetLastError codes mapped onto the
// small set of kinds callers decide on, the system's text kept, and libraries that cannot be
// loaded saying why.
#include "platform/library.h"
#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using platform::SystemError;

// Pins down how failures of the Windows calls reach callers: a raw code is translated to a
// SystemError kind, and the last error is captured as a SystemFailure with kind, code and text,
// which is then described on one line. The library tests read the same kinds from a result that
// holds either a library or a failure. They rely on the made-up library names being absent from
// the machine.
TEST(Win32SystemErrorTest, ErrorCodesMapOntoTheKindsCallersDecideOn) {
    const struct {
        DWORD code;
        SystemError error;
    } cases[] = {
        {ERROR_SUCCESS, SystemError::kNone},
        {ERROR_FILE_NOT_FOUND, SystemError::kNotFound},
        {ERROR_PATH_NOT_FOUND, SystemError::kNotFound},
        {ERROR_MOD_NOT_FOUND, SystemError::kNotFound},
        {ERROR_ACCESS_DENIED, SystemError::kAccessDenied},
        {ERROR_FILE_EXISTS, SystemError::kExists},
        {ERROR_ALREADY_EXISTS, SystemError::kExists},
        {ERROR_DIRECTORY, SystemError::kNotAFolder},
        {ERROR_CANT_RESOLVE_FILENAME, SystemError::kLoop},
        {ERROR_DISK_FULL, SystemError::kNoSpace},
        {ERROR_FILENAME_EXCED_RANGE, SystemError::kTooLong},
        {ERROR_SHARING_VIOLATION, SystemError::kBusy},
        {ERROR_LOCK_VIOLATION, SystemError::kBusy},
        {ERROR_INVALID_PARAMETER, SystemError::kInvalid},
        {ERROR_BAD_EXE_FORMAT, SystemError::kInvalid},
        {ERROR_NOT_ENOUGH_MEMORY, SystemError::kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(platform::TranslateSystemError(c.code), c.error);
    }
}

TEST(Win32SystemErrorTest, TheLastFailureKeepsTheCodeAndTheSystemsText) {
    // Sets the calling thread's last-error value, so the capture must follow directly: another
    // Windows call in between could overwrite it.
    SetLastError(ERROR_FILE_NOT_FOUND);
    const platform::SystemFailure failure = platform::LastSystemFailure();
    EXPECT_EQ(failure.error, SystemError::kNotFound);
    EXPECT_EQ(failure.code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(failure.text, platform::SystemErrorText(ERROR_FILE_NOT_FOUND));
    const std::string line = platform::DescribeSystemFailure(failure);
    // ERROR_FILE_NOT_FOUND is 2, hence the literal number.
    EXPECT_NE(line.find("(error code 2)"), std::string::npos) << line;
    // The system's text can end in a line end, which must not reach the one-line description.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(Win32LibraryTest, ASystemLibraryLoadsFromTheSystemFolderAndAMissingOneSaysWhy) {
    auto kernel = platform::OpenSystemLibrary("kernel32.dll");
    ASSERT_TRUE(kernel) << kernel.Failure().text;
    EXPECT_NE(platform::FindLibrarySymbol(kernel->Get(), "GetLastError"), nullptr);

    const auto none = platform::OpenSystemLibrary("wendmoor-no-such-library.dll");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Failure().error, SystemError::kNotFound);
    EXPECT_NE(none.Failure().code, 0u);

    // Folder and file are both missing. File, path and module not found share one kind, so the
    // check holds whichever of them the loader reports.
    const auto noVm = platform::OpenVmLibrary("C:\\wendmoor-no-such-runtime\\bin\\server\\jvm.dll",
                                              "C:\\wendmoor-no-such-runtime\\bin");
    ASSERT_FALSE(noVm);
    EXPECT_EQ(noVm.Failure().error, SystemError::kNotFound);
}

} // namespace
