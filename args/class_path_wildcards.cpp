#include "args/class_path_wildcards.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsSeparator(char c, const PathConventions& conventions) {
    return c == conventions.directorySeparator || (conventions.HasDrives() && c == '/');
}

bool IsWildcard(std::string_view entry, const PathConventions& conventions) {
    return entry == "*" || (entry.size() >= 2 && entry.back() == '*' &&
                            IsSeparator(entry[entry.size() - 2], conventions));
}

bool HasJarExtension(std::string_view name) {
    constexpr std::string_view kExtension = ".jar";
    if (name.size() <= kExtension.size())
        return false;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

} // namespace

WildcardExpansion ExpandClassPathWildcards(std::string_view classPath,
                                           const PathConventions& conventions,
                                           const FolderFileNames& fileNames) {
    WildcardExpansion expansion;
    bool first = true;
    auto append = [&](std::string_view entry) {
        if (!first)
            expansion.classPath += conventions.pathListSeparator;
        first = false;
        expansion.classPath += entry;
    };
    std::size_t start = 0;
    while (start <= classPath.size()) {
        std::size_t end = classPath.find(conventions.pathListSeparator, start);
        if (end == std::string_view::npos)
            end = classPath.size();
        const std::string_view entry = classPath.substr(start, end - start);
        start = end + 1;
        if (!IsWildcard(entry, conventions)) {
            append(entry);
            continue;
        }
        if (entry == "*") {
            expansion.leftOut.push_back("* (the current folder is not searched)");
            continue;
        }
        const std::string folder(entry.substr(0, entry.size() - 1));
        auto names = fileNames(folder);
        if (!names) {
            expansion.leftOut.push_back(std::string(entry) + " (no such folder)");
            continue;
        }
        std::sort(names->begin(), names->end());
        for (const std::string& name : *names) {
            if (!HasJarExtension(name))
                continue;
            if (name.find(conventions.pathListSeparator) != std::string::npos)
                expansion.leftOut.push_back(folder + name + " (its name holds the separator)");
            else
                append(folder + name);
        }
    }
    return expansion;
}
