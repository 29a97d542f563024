#include "runtime/trusted_chain.h"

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

TrustVerdict CheckLevelsOf(const std::string& path) {
    std::size_t end = RootLength(path);
    if (end > 0) {
        const platform::FileTrust trust = platform::CheckPathLevel(path.substr(0, end).c_str());
        if (trust != platform::FileTrust::kTrusted)
            return {trust, path.substr(0, end)};
    }
    while (end < path.size()) {
        std::size_t next = path.find(kSep, end);
        if (next == std::string::npos)
            next = path.size();
        if (next > end) {
            const std::string level = path.substr(0, next);
            const platform::FileTrust trust = platform::CheckPathLevel(level.c_str());
            if (trust != platform::FileTrust::kTrusted)
                return {trust, level};
        }
        end = next + 1;
    }
    return {};
}

} // namespace

TrustVerdict CheckEveryLevel(const std::string& path) {
    if (!platform::kParentLevelsChecked)
        return {};
    TrustVerdict verdict = CheckLevelsOf(path);
    if (!verdict.Trusted())
        return verdict;
    const std::string real = platform::RealPathOf(path.c_str());
    if (real.empty())
        return {platform::FileTrust::kMissing, path};
    return real == path ? TrustVerdict{} : CheckLevelsOf(real);
}

TrustVerdict CheckTrustedChain(const std::string& base, const std::string& tail) {
    std::string path = base;
    std::size_t next = 0;
    for (;;) {
        const platform::FileTrust trust = platform::CheckFileTrust(path.c_str());
        if (trust != platform::FileTrust::kTrusted)
            return {trust, path};
        if (next >= tail.size())
            return CheckEveryLevel(base + tail);
        // The next step: up to the separator after the one the tail's next piece starts with.
        std::size_t end = tail.find(platform::kDirSeparator, next + 1);
        if (end == std::string::npos)
            end = tail.size();
        path = base + tail.substr(0, end);
        next = end;
    }
}

TrustVerdict CheckTrustedChainIfPresent(const std::string& base, const std::string& tail) {
    TrustVerdict verdict = CheckTrustedChain(base, tail);
    if (verdict.trust == platform::FileTrust::kMissing && verdict.refusedPath == base + tail)
        return {};
    return verdict;
}
