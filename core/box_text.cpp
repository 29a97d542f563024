#include "core/box_text.h"

#include <vector>

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharacterCount(std::string_view line) {
    std::size_t count = 0;
    for (char c : line)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

// The lines a box needs for one line of text: an empty one still takes a line.
int BoxLinesOf(std::string_view line, int lineWidth) {
    const std::size_t characters = CharacterCount(line);
    const std::size_t width = static_cast<std::size_t>(lineWidth);
    return characters == 0 ? 1 : static_cast<int>((characters + width - 1) / width);
}

// The bytes of line's first `characters` characters.
std::size_t PrefixBytes(std::string_view line, std::size_t characters) {
    std::size_t taken = 0;
    std::size_t i = 0;
    for (; i < line.size(); ++i) {
        if (!IsContinuationByte(line[i]) && taken++ == characters)
            break;
    }
    return i;
}

std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

BoxText FitTextToBox(std::string_view text, int maxLines, int lineWidth) {
    const std::vector<std::string_view> lines = LinesOf(text);
    int needed = 0;
    for (std::string_view line : lines)
        needed += BoxLinesOf(line, lineWidth);
    if (needed <= maxLines || maxLines < 2 || lineWidth < 1)
        return {std::string(text), {}};

    BoxText fitted;
    int budget = maxLines - 1; // the last line tells that the rest is left out
    std::size_t next = 0;
    for (; next < lines.size(); ++next) {
        const int lineNeeds = BoxLinesOf(lines[next], lineWidth);
        if (lineNeeds > budget)
            break;
        fitted.shown.append(lines[next]).append("\n");
        budget -= lineNeeds;
    }
    if (budget > 0) {
        // A long line fills the lines that are left and goes on in the rest.
        const std::string_view line = lines[next];
        const std::size_t cut = PrefixBytes(line, static_cast<std::size_t>(budget) *
                                                      static_cast<std::size_t>(lineWidth));
        fitted.shown.append(line.substr(0, cut)).append("\n");
        fitted.rest.append(line.substr(cut)).append("\n");
        ++next;
    }
    for (; next < lines.size(); ++next)
        fitted.rest.append(lines[next]).append("\n");
    fitted.shown += "(The rest of this message is not shown here.)\n";
    return fitted;
}
