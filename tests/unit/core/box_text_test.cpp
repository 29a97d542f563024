// Fitting a report into a message box of a few lines.
#include "core/box_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kLeftOut = "(The rest of this message is not shown here.)\n";

std::string Lines(int count, const std::string& prefix = "line ") {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

TEST(BoxText, TextThatFitsStaysWhole) {
    for (const std::string& text :
         {std::string(), Lines(15), std::string("no line end"), std::string(80 * 15, 'x')}) {
        const BoxText fitted = FitTextToBox(text, 15, 80);
        EXPECT_EQ(fitted.shown, text);
        EXPECT_EQ(fitted.rest, "");
    }
}

TEST(BoxText, LongTextKeepsItsFirstLinesAndSaysSo) {
    const BoxText fitted = FitTextToBox(Lines(40), 15, 80);
    EXPECT_EQ(fitted.shown, Lines(14) + kLeftOut);
    std::string rest;
    for (int i = 15; i <= 40; ++i)
        rest += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(fitted.rest, rest);
}

TEST(BoxText, AWrappingLineCountsForTheLinesItTakes) {
    // Three lines of 200 characters take three box lines each: 9 of 15 with the two short ones.
    const std::string wide(200, 'w');
    const std::string fits = "a\n" + wide + "\n" + wide + "\n" + wide + "\nb\n";
    EXPECT_EQ(FitTextToBox(fits, 15, 80).shown, fits);
    // 11 box lines used; a fourth wide line fills the 14 before the last one whole.
    BoxText fitted = FitTextToBox(fits + wide + "\n" + wide + "\n", 15, 80);
    EXPECT_EQ(fitted.shown, fits + wide + "\n" + kLeftOut);
    EXPECT_EQ(fitted.rest, wide + "\n");
    // After one more short line only two are left: the wide line is cut at 160 characters.
    fitted = FitTextToBox(fits + "c\n" + wide + "\nd\n", 15, 80);
    EXPECT_EQ(fitted.shown, fits + "c\n" + std::string(160, 'w') + "\n" + kLeftOut);
    EXPECT_EQ(fitted.rest, std::string(40, 'w') + "\nd\n");
}

TEST(BoxText, OneHugeLineIsCutBetweenCharacters) {
    std::string line;
    for (int i = 0; i < 2000; ++i)
        line += "\xC3\xA9"; // é, two bytes
    const BoxText fitted = FitTextToBox(line, 15, 80);
    EXPECT_EQ(fitted.shown, line.substr(0, 2 * 14 * 80) + "\n" + kLeftOut);
    EXPECT_EQ(fitted.rest, line.substr(2 * 14 * 80) + "\n");
}

} // namespace
