#include "pack/jar/jar_manifest.h"

#include <algorithm>
#include <vector>

namespace {

// The logical lines of the main section: continuation lines joined to the line they continue.
std::vector<std::string> MainSectionLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        std::string line = text.substr(at, end - at);
        const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
        at = end + (crlf ? 2 : 1);
        if (line.empty())
            break; // the main section ends at the first empty line
        if (line[0] == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> MainManifestAttribute(const std::string& manifest,
                                                 const std::string& name) {
    for (const std::string& line : MainSectionLines(manifest)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon + 1 >= line.size() || line[colon + 1] != ' ')
            continue; // not a header line; the runtime would not read it either
        if (SameIgnoringAsciiCase(std::string_view(line).substr(0, colon), name))
            return Trimmed(line.substr(colon + 2));
    }
    return std::nullopt;
}
