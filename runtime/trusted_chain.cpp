/*
 * Checks a file's path in two passes: first the base folder and each step of the tail down to the
 * file, then, once these pass, the levels of the whole path. The first refusal ends the check and
 * is returned with the path that failed.
 */
#include "runtime/trusted_chain.h"

#include "core/path_levels.h"
#include "platform/paths.h"

TrustVerdict CheckEveryLevel(const std::string& path, platform::LevelHold* hold) {
    if (const std::optional<LevelRefusal> refusal = FirstChangeableLevel(path, hold))
        return {refusal->trust, refusal->path};
    return {};
}

TrustVerdict CheckTrustedChain(const std::string& base, const std::string& tail,
                               platform::LevelHold* hold) {
    std::string path = base;
    std::size_t next = 0;
    for (;;) {
        const platform::FileTrust trust = platform::CheckFileTrust(path.c_str());
        if (trust != platform::FileTrust::kTrusted)
            return {trust, path};
        if (next >= tail.size())
            return CheckEveryLevel(base + tail, hold);
        // The next step: up to the separator after the one the tail's next piece starts with.
        std::size_t end = tail.find(platform::kDirSeparator, next + 1);
        if (end == std::string::npos)
            end = tail.size();
        // With base "/opt/jre" and tail "/lib/libjava.so" the steps are "/opt/jre", "/opt/jre/lib"
        // and "/opt/jre/lib/libjava.so".
        path = base + tail.substr(0, end);
        next = end;
    }
}

TrustVerdict CheckTrustedChainIfPresent(const std::string& base, const std::string& tail) {
    TrustVerdict verdict = CheckTrustedChain(base, tail);
    // The refused path must be the full one: a missing folder on the way to the file is still a
    // refusal.
    if (verdict.trust == platform::FileTrust::kMissing && verdict.refusedPath == base + tail)
        return {};
    return verdict;
}
