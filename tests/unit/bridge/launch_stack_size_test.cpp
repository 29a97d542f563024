#include "bridge/launch_stack_size.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct StackSizeCase {
    std::vector<const char*> options;
    std::size_t size;
};

class LaunchStackSizeTest : public ::testing::TestWithParam<StackSizeCase> {};

TEST_P(LaunchStackSizeTest, TakesTheLastWellFormedXss) {
    const StackSizeCase& c = GetParam();
    std::vector<JavaVMOption> options;
    for (const char* text : c.options)
        options.push_back(JavaVMOption{const_cast<char*>(text), nullptr});
    EXPECT_EQ(LaunchThreadStackSize(options.data(), static_cast<int>(options.size())), c.size);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(
    Options, LaunchStackSizeTest,
    ::testing::Values(
        StackSizeCase{{}, kDefaultLaunchStackSize},
        StackSizeCase{{"-Xmx512m", "-Dx=-Xss1m"}, kDefaultLaunchStackSize},
        StackSizeCase{{"-Xss2m"}, 2 * kMiB}, StackSizeCase{{"-Xss512k", "-Xss4M"}, 4 * kMiB},
        StackSizeCase{{"-Xss4M", "-Xss512K"}, 512 * 1024}, StackSizeCase{{"-Xss1g"}, 1024 * kMiB},
        StackSizeCase{{"-Xss1048576"}, kMiB},
        // A size too small for any VM still lets the VM start far enough to refuse it.
        StackSizeCase{{"-Xss1k"}, kLeastLaunchStackSize},
        StackSizeCase{{"-Xss2m", "-Xss1"}, kLeastLaunchStackSize},
        StackSizeCase{{"-Xss128k"}, 128 * 1024}, StackSizeCase{{"-Xss136k"}, 136 * 1024},
        // Malformed or zero sizes are the VM's to refuse; they change nothing.
        StackSizeCase{{"-Xss2m", "-Xss"}, 2 * kMiB}, StackSizeCase{{"-Xss2m", "-Xss0"}, 2 * kMiB},
        StackSizeCase{{"-Xss2mb"}, kDefaultLaunchStackSize},
        StackSizeCase{{"-Xssm"}, kDefaultLaunchStackSize},
        StackSizeCase{{"-Xss-1m"}, kDefaultLaunchStackSize},
        StackSizeCase{{"-Xss99999999999999999999"}, kDefaultLaunchStackSize},
        StackSizeCase{{"-xss2m", "-XSS2m"}, kDefaultLaunchStackSize}));

} // namespace
