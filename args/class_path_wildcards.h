// Class path entries whose last element is "*" stand for the jar files of that folder, as the
// java command reads them; the VM itself would take the "*" for a file name.
#pragma once

#include "core/path_conventions.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of the files (not folders) directly in a folder; nothing when it names no folder.
using FolderFileNames =
    std::function<std::optional<std::vector<std::string>>(const std::string& folder)>;

struct WildcardExpansion {
    std::string classPath;
    // Why an entry or a jar was left out, one text each, for trace lines.
    std::vector<std::string> leftOut;
};

// Replaces each wildcard entry by the ".jar" files of its folder (any case of the extension),
// sorted by name so that two launches agree, without subfolders. A wildcard that names no folder
// is dropped, and so is a lone "*": it would name the current folder, which the launcher never
// searches. A jar whose name holds the path list separator cannot be written into the class path
// and is left out. Other entries stay as they are, empty ones included.
WildcardExpansion ExpandClassPathWildcards(std::string_view classPath,
                                           const PathConventions& conventions,
                                           const FolderFileNames& fileNames);
