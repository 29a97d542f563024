// What the platform's opens return on both systems (under Wine for Windows): an owned handle that
// works, or a failure of the kind a caller decides on, with the system's words.
#include "platform/module.h"
#include "platform/open_file.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using platform::SystemError;

// The test's own executable serves as the file to open, since it surely exists on either system
// while the test runs.
TEST(OwnedHandlesTest, AFileOpensAsAStreamOrSaysItIsNotThere) {
    const platform::SystemResult<std::string> self = platform::ExecutablePath();
    ASSERT_TRUE(self) << self.Failure().text;
    const auto stream = platform::OpenFileForReading(self->c_str(), "rb");
    ASSERT_TRUE(stream) << stream.Failure().text;
    char magic[2] = {};
    ASSERT_EQ(std::fread(magic, 1, sizeof magic, stream->Get()), sizeof magic);
    const std::string start(magic, sizeof magic);
    // "MZ" opens a Windows executable, 0x7F followed by E an ELF one. The second literal is
    // written in two pieces because E is a hex digit: in one piece the escape would run on as
    // \x7fE, which does not fit a char.
    EXPECT_TRUE(start == "MZ" || start == "\x7f"
                                          "E")
        << start;

    // Adding a suffix to the executable's path keeps its folder part real, so what is missing is
    // the file itself.
    const std::string missing = *self + ".wendmoor-no-such-file";
    const auto none = platform::OpenFileForReading(missing.c_str(), "rb");
    // An assertion, not an expectation, because the lines below read Failure(), which has a
    // meaning just for a failed result.
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Failure().error, SystemError::kNotFound);
    EXPECT_FALSE(none.Failure().text.empty());
}

TEST(OwnedHandlesTest, AMissingRegistryKeyAndAMissingProgramAreNotFound) {
    const auto key = platform::OpenMachineRegistryKey("SOFTWARE\\Wendmoor No Such Vendor\\Key");
    ASSERT_FALSE(key);
    EXPECT_EQ(key.Failure().error, SystemError::kNotFound);

    const platform::SystemResult<std::string> self = platform::ExecutablePath();
    ASSERT_TRUE(self);
    const std::string missing = *self + ".wendmoor-no-such-program";
    const auto child = platform::StartProcess(missing.c_str(), "wendmoor-no-such-program");
    ASSERT_FALSE(child);
    EXPECT_EQ(child.Failure().error, SystemError::kNotFound) << child.Failure().text;
}

} // namespace
