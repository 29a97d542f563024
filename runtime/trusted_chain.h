// Trusting a file below a folder: the folder, every folder between it and the file, and the file
// must each pass the file trust check, since whoever may change one of them could put other
// code in the file's place.
#pragma once

#include "platform/file_trust.h"

#include <string>

struct TrustVerdict {
    platform::FileTrust trust = platform::FileTrust::kTrusted;
    std::string refusedPath; // the first step that failed, empty when trusted

    bool Trusted() const { return trust == platform::FileTrust::kTrusted; }
};

// base is a folder, tail the rest of the path below it, beginning with a separator (as the
// runtime layout constants do). An empty tail checks the folder alone. Every folder above, up to
// the root, must pass too, both on the path as given and on its real path (links resolved): a
// user who may rename any of them could swap the whole tree between the check and the load.
// With hold, the levels stay held there (see platform::LevelHold) until it goes: a load by the
// path while it lives finds what was checked.
TrustVerdict CheckTrustedChain(const std::string& base, const std::string& tail,
                               platform::LevelHold* hold = nullptr);

// The levels alone: each folder from the root down to path, and path itself, as given and with
// links resolved (CheckPathLevel: a shared folder passes when it is sticky).
TrustVerdict CheckEveryLevel(const std::string& path, platform::LevelHold* hold = nullptr);

// The same, where a missing file at the end of the chain is no refusal (an optional file).
TrustVerdict CheckTrustedChainIfPresent(const std::string& base, const std::string& tail);
