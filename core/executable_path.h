// The executable's own path and its parts, as the launcher's messages and file names use them.
#pragma once

#include <optional>
#include <string>

// At most 259 characters: UTF-16 units on Windows, bytes elsewhere.
inline constexpr int kExecutablePathBufferSize = 260;

struct PathParts {
    std::string drive;     // "C:" on Windows, empty elsewhere
    std::string directory; // up to and including the last separator
    std::string fileName;  // without extension
    std::string extension; // from the last dot of the file name on, empty when there is none
};

// Splits a path like the runtime library's path splitter: on Windows "\" and "/" separate
// folders and a leading "X:" is the drive; elsewhere only "/" separates.
PathParts SplitPath(const std::string& path);

// The executable's full path, or an empty text when it does not fit 259 characters.
std::string ReadExecutablePath();

// The executable's file name without folder and extension, at most 255 characters.
std::string GetExecutableBaseName();

// The executable's drive and folder with its trailing separator; none when the executable's path
// cannot be read or does not fit its 259 characters, so that no "#" entry is ever resolved
// against the current folder instead.
std::optional<std::string> ExecutableDirectory();
