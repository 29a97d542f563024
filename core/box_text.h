// Fitting a report into a message box that stays readable: a box taller than the screen hides
// its buttons, and a user reads the first lines only.
#pragma once

#include <string>
#include <string_view>

// The most lines a box of an end-user report holds, and the characters a box shows on one line
// before it wraps (a longer line counts as several).
inline constexpr int kBoxLineLimit = 15;
inline constexpr int kBoxLineWidth = 50;

struct BoxText {
    std::string shown; // what the box shows, a last line saying that more was left out
    std::string rest;  // what was left out; empty when the whole text fits
};

// Keeps text whole when it fits in maxLines lines of lineWidth characters; otherwise its first
// lines up to maxLines - 1, cut between characters, and a line that says the rest is not shown.
BoxText FitTextToBox(std::string_view text, int maxLines, int lineWidth);
