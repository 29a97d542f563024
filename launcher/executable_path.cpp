#include "launcher/executable_path.h"

#include "platform/module.h"

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

} // namespace

PathParts SplitPath(const std::string& path) {
    PathParts parts;
    std::string rest = path;
#ifdef _WIN32
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
#endif
    std::size_t lastSeparator = std::string::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i]))
            lastSeparator = i;
    std::string name = rest;
    if (lastSeparator != std::string::npos) {
        parts.directory = rest.substr(0, lastSeparator + 1);
        name = rest.substr(lastSeparator + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.fileName = name;
    } else {
        parts.fileName = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::string ReadExecutablePath() {
    char buffer[kExecutablePathBufferSize];
    if (!platform::GetExecutablePath(buffer, sizeof buffer))
        return std::string();
    return buffer;
}
