// The allocator of the launcher's C texts: null is never an answer.
#include "core/checked_alloc.h"
#include "core/text_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

TEST(CheckedMallocTest, EndsTheProcessWithStatusOneWhenMemoryRunsOut) {
    EXPECT_EXIT(CheckedMalloc(SIZE_MAX - 16), ::testing::ExitedWithCode(1), "^malloc: ");
    void* block = CheckedMalloc(0);
    EXPECT_NE(block, nullptr);
    std::free(block);
}

TEST(CopyTextTest, CopiesUpToTheViewsEndAndTerminates) {
    constexpr std::string_view text = "abc\0def";
    char* whole = CopyText(std::string_view(text.data(), 3));
    EXPECT_STREQ(whole, "abc");
    std::free(whole);
    char* empty = CopyText("");
    EXPECT_STREQ(empty, "");
    std::free(empty);
}

} // namespace
