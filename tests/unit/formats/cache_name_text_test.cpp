#include "formats/cache_name_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(CacheNameText, TakesDigestsAndVersionTexts) {
    for (const char* text : {"0123456789ABCDEF0123456789ABCDEF", "2.1-stable", "v3_release.7", ""})
        EXPECT_EQ(CacheNameTextProblem(text), "") << text;
}

TEST(CacheNameText, RefusesWhatLeavesTheFolder) {
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"2.1/stable", "it holds a path separator"},
        {"..\\..\\evil", "it holds a path separator"},
        {"..", "it holds \"..\""},
        {"a..b", "it holds \"..\""},
        {"C:evil", "it holds a drive or stream mark (:)"},
        {"name:stream", "it holds a drive or stream mark (:)"},
        {"line\nbreak", "it holds a control character"},
        {std::string("tab\t"), "it holds a control character"},
        {"del\x7f", "it holds a control character"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheNameTextProblem(c.text), c.problem) << c.text;
}
