#include "core/path_names.h"

namespace {

bool IsDirectorySeparator(char c, const PathConventions& conventions) {
    return c == conventions.directorySeparator || (conventions.HasDrives() && c == '/');
}

// The index at which the file name begins: after the drive and the last separator.
std::size_t NameStart(std::string_view path, const PathConventions& conventions) {
    std::size_t start = DriveOf(path, conventions).size();
    for (std::size_t i = start; i < path.size(); ++i)
        if (IsDirectorySeparator(path[i], conventions))
            start = i + 1;
    return start;
}

} // namespace

std::string_view DriveOf(std::string_view path, const PathConventions& conventions) {
    if (conventions.HasDrives() && path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return {};
}

std::string DirName(std::string_view path, const PathConventions& conventions) {
    return std::string(path.substr(0, NameStart(path, conventions)));
}

std::string BaseName(std::string_view path, const PathConventions& conventions) {
    return std::string(path.substr(NameStart(path, conventions)));
}

std::optional<std::string> AncestorFolder(std::string_view path, int levels,
                                          const PathConventions& conventions) {
    std::string folder(path);
    for (int level = 0; level < levels; ++level) {
        if (NameStart(folder, conventions) == DriveOf(folder, conventions).size())
            return std::nullopt;
        folder = ParentFolder(folder, conventions);
    }
    return folder;
}

std::string ParentFolder(std::string_view path, const PathConventions& conventions) {
    std::string folder = DirName(path, conventions);
    if (folder.size() == DriveOf(path, conventions).size())
        return folder.empty() ? "." : folder; // "C:file" lies in the current folder of drive C
    folder.pop_back();
    return folder;
}
