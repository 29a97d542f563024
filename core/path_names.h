// Cutting a path at its last folder separator. The conventions come in as a parameter, so that
// the Windows rules (drive, "\" beside "/") are checked on any machine.
#pragma once

#include "core/path_conventions.h"

#include <optional>
#include <string>
#include <string_view>

// The drive ("C:") of a Windows path, empty elsewhere and for a path without one.
std::string_view DriveOf(std::string_view path,
                         const PathConventions& conventions = kPlatformPaths);

// The drive and folder of a path with its trailing separator, "" when the path names no folder.
std::string DirName(std::string_view path, const PathConventions& conventions = kPlatformPaths);

// What follows the last separator (and the drive): the file name with its extension.
std::string BaseName(std::string_view path, const PathConventions& conventions = kPlatformPaths);

// The folder that holds a file, without its trailing separator: "." for a bare file name and ""
// for a file at the root.
std::string ParentFolder(std::string_view path,
                         const PathConventions& conventions = kPlatformPaths);

// The folder `levels` above a file ("/opt/app/bin/run", 2: "/opt/app"); nothing when the path
// runs out of separators first, so that no level silently becomes the current folder.
std::optional<std::string> AncestorFolder(std::string_view path, int levels,
                                          const PathConventions& conventions = kPlatformPaths);
