#include "core/path_levels.h"

#include "platform/paths.h"

namespace {

constexpr char kSep = platform::kDirSeparator;

// The length of the part of path that names its root: "/", "C:\", "\\server\share\".
std::size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && path[0] == kSep && path[1] == kSep) {
        std::size_t end = 2;
        for (int pieces = 0; pieces < 2 && end != std::string::npos; ++pieces)
            end = path.find(kSep, end + 1);
        return end == std::string::npos ? path.size() : end + 1;
    }
    if (path.size() >= 2 && path[1] == ':')
        return path.size() >= 3 && path[2] == kSep ? 3 : 2;
    return !path.empty() && path[0] == kSep ? 1 : 0;
}

std::optional<LevelRefusal> CheckLevelsOf(const std::string& path, platform::LevelHold* hold) {
    std::size_t end = RootLength(path);
    if (end > 0) {
        const platform::FileTrust trust =
            platform::CheckPathLevel(path.substr(0, end).c_str(), hold);
        if (trust != platform::FileTrust::kTrusted)
            return LevelRefusal{trust, path.substr(0, end)};
    }
    while (end < path.size()) {
        std::size_t next = path.find(kSep, end);
        if (next == std::string::npos)
            next = path.size();
        if (next > end) {
            const std::string level = path.substr(0, next);
            const platform::FileTrust trust = platform::CheckPathLevel(level.c_str(), hold);
            if (trust != platform::FileTrust::kTrusted)
                return LevelRefusal{trust, level};
        }
        end = next + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<LevelRefusal> FirstChangeableLevel(const std::string& path,
                                                 platform::LevelHold* hold) {
    if (std::optional<LevelRefusal> refusal = CheckLevelsOf(path, hold))
        return refusal;
    const std::string real = platform::RealPathOf(path.c_str());
    if (real.empty())
        return LevelRefusal{platform::FileTrust::kMissing, path};
    return real == path ? std::nullopt : CheckLevelsOf(real, hold);
}
