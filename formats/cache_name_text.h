// The digest text (MD5-SUM) becomes part of a file name in the shared cache folder. A text that
// could name another folder or another file there (a separator, "..", a drive mark) would make
// the launcher write the payload wherever it leads, so both the packer and the launcher refuse
// it.
#pragma once

#include <string>
#include <string_view>

// Why text cannot be part of a cache file name; empty when it can. An empty text names no file
// at all, which the launcher treats as no digest.
std::string CacheNameTextProblem(std::string_view text);
