// The two separators with which the argument code composes paths and class paths. The text
// formats take them as a parameter, so that the Windows texts and the POSIX texts are both
// checked on any machine.
#pragma once

#include "platform/paths.h"

struct PathConventions {
    char directorySeparator; // "\" on Windows, "/" elsewhere
    char pathListSeparator;  // ";" on Windows, ":" elsewhere

    // Windows paths accept "/" beside "\" and may begin with a drive such as "C:".
    bool HasDrives() const { return directorySeparator == '\\'; }
};

inline constexpr PathConventions kWindowsPaths{'\\', ';'};
inline constexpr PathConventions kPosixPaths{'/', ':'};
inline constexpr PathConventions kPlatformPaths{platform::kDirSeparator,
                                                platform::kPathListSeparator};
