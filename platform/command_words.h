// How a program started with one command line sees it as words, where the system hands a
// program a vector instead of a line.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The words of a line split at runs of blanks (spaces and tabs); quotes have no meaning.
std::vector<std::string> SplitAtBlanks(const std::string& line);

} // namespace platform
