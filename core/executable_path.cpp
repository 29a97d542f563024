#include "core/executable_path.h"

#include "core/path_names.h"
#include "platform/module.h"
#include "platform/unicode_text.h"

#include <utility>

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    parts.drive = DriveOf(path);
    parts.directory = DirName(path).substr(parts.drive.size());
    const std::string name = BaseName(path);
    const std::size_t dot = name.rfind('.');
    parts.fileName = name.substr(0, dot);
    if (dot != std::string::npos)
        parts.extension = name.substr(dot);
    return parts;
}

std::string ReadExecutablePath() {
    platform::SystemResult<std::string> path = platform::ExecutablePath();
    if (!path || platform::SystemPathLength(path->c_str()) >=
                     static_cast<std::size_t>(kExecutablePathBufferSize))
        return std::string();
    return std::move(path).Value();
}

std::string GetExecutableBaseName() {
    constexpr std::size_t kBaseNameLimit = 255;
    // Never cut in the middle of a character: its first bytes alone would be another text.
    return std::string(
        platform::Utf8PrefixWithin(SplitPath(ReadExecutablePath()).fileName, kBaseNameLimit));
}

std::optional<std::string> ExecutableDirectory() {
    const std::string path = ReadExecutablePath();
    if (path.empty())
        return std::nullopt;
    return DirName(path);
}
