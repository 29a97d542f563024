#include "pack/jar/manifest_class_path.h"

#include <algorithm>
#include <cctype>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string DecodeUrlPath(std::string_view url) {
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const int high = url[i] == '%' && i + 2 < url.size() ? HexValue(url[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(url[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

// "file:/x", "http://host/x", "/x": resolved the same wherever the jar lies.
bool IsAbsolute(std::string_view url) {
    if (url.starts_with('/') || url.starts_with('\\'))
        return true;
    const std::size_t colon = url.find(':');
    return colon != std::string_view::npos && colon < url.find('/');
}

} // namespace

std::vector<std::string> RelativeClassPathEntries(std::string_view classPath) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < classPath.size()) {
        const std::size_t end = std::min(classPath.find_first_of(" \t", start), classPath.size());
        const std::string_view url = classPath.substr(start, end - start);
        if (!url.empty() && !IsAbsolute(url))
            entries.push_back(DecodeUrlPath(url));
        start = end + 1;
    }
    return entries;
}

std::string ExecutableRelativeClassPath(const std::vector<std::string>& entries, char listSeparator,
                                        char folderSeparator) {
    std::string text;
    for (const std::string& entry : entries) {
        if (!text.empty())
            text += listSeparator;
        text += '#';
        for (char c : entry)
            text += c == '/' ? folderSeparator : c;
    }
    return text;
}

std::optional<std::string> ManifestClassPathWarning(std::string_view classPath,
                                                    std::string_view givenClassPath,
                                                    char listSeparator, char folderSeparator) {
    std::vector<std::string> missing;
    for (const std::string& entry : RelativeClassPathEntries(classPath)) {
        const std::string wanted =
            ExecutableRelativeClassPath({entry}, listSeparator, folderSeparator);
        bool given = false;
        for (std::size_t start = 0; start <= givenClassPath.size() && !given;) {
            const std::size_t end =
                std::min(givenClassPath.find(listSeparator, start), givenClassPath.size());
            given = givenClassPath.substr(start, end - start) == wanted;
            start = end + 1;
        }
        if (!given)
            missing.push_back(entry);
    }
    if (missing.empty())
        return std::nullopt;
    return "warning: the jar's manifest has Class-Path: " + std::string(classPath) +
           "\n  the launcher runs the jar from its cache folder, where these are not found; with "
           "them installed beside the launcher,\n  --class-path '" +
           ExecutableRelativeClassPath(missing, listSeparator, folderSeparator) +
           "' finds them (or --no-jar runs the jar in place)\n";
}

std::vector<std::string> AbsoluteFileClassPathEntries(std::string_view classPath) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < classPath.size()) {
        const std::size_t end = std::min(classPath.find_first_of(" \t", start), classPath.size());
        std::string_view url = classPath.substr(start, end - start);
        start = end + 1;
        if (url.starts_with("file:"))
            url.remove_prefix(5);
        // "file://host/x" names another machine's file; only "/x" and "file:/x" are local.
        if (url.starts_with('/') && !url.starts_with("//"))
            entries.push_back(DecodeUrlPath(url));
    }
    return entries;
}

std::string AppendMissingEntries(std::string_view classPath,
                                 const std::vector<std::string>& entries, char listSeparator,
                                 std::vector<std::string>* added) {
    std::vector<std::string_view> named;
    for (std::size_t start = 0; start < classPath.size();) {
        const std::size_t end = std::min(classPath.find(listSeparator, start), classPath.size());
        named.push_back(classPath.substr(start, end - start));
        start = end + 1;
    }
    // A blank text (the delivered launcher's placeholder) names nothing and is not kept.
    std::string text(classPath.find_first_not_of(' ') == std::string_view::npos ? std::string_view()
                                                                                : classPath);
    for (const std::string& entry : entries) {
        // An entry holding the separator cannot be named in the list.
        if (entry.find(listSeparator) != std::string::npos ||
            std::find(named.begin(), named.end(), entry) != named.end() ||
            std::find(added->begin(), added->end(), entry) != added->end())
            continue;
        if (!text.empty() && text.back() != listSeparator)
            text += listSeparator;
        text += entry;
        added->push_back(entry);
    }
    return text;
}
