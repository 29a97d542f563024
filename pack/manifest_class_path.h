// A jar manifest's Class-Path names jars relative to the jar itself. A packed jar runs from the
// cache folder, where those are not found; the launcher's CLASS-PATH can name them relative to
// the executable instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The relative entries of a Class-Path value (blank-separated relative URLs, %XX decoded), in
// order; absolute URLs and paths are left out, since they resolve the same from anywhere.
std::vector<std::string> RelativeClassPathEntries(std::string_view classPath);

// The --class-path text that names the entries beside the executable ("#lib/a.jar"), with the
// launcher's list and folder separators.
std::string ExecutableRelativeClassPath(const std::vector<std::string>& entries, char listSeparator,
                                        char folderSeparator);
