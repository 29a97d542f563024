// VM options a user adds without repacking: <executable's base name>.vmoptions beside the
// executable, one option a line, "#" starting a comment line.
#pragma once

#include "args/option_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kVmOptionsFileSizeLimit = 64 * 1024;
inline constexpr std::size_t kVmOptionsFileLineLimit = 1023; // bytes, without the line end

struct BadVmOptionsLine {
    int lineNumber = 0; // from 1
    std::string reason;
};

struct VmOptionsFileContent {
    std::vector<std::string> options;
    std::vector<BadVmOptionsLine> badLines;
};

// Lines end with LF or CRLF; blanks around an option are dropped, as are empty lines, comment
// lines and a UTF-8 byte order mark. A line that is too long, holds a control character or does
// not begin with "-" is bad: named, and left out.
VmOptionsFileContent ParseVmOptionsFile(std::string_view text);

// The options file of the executable at executablePath (empty when that is empty).
std::string VmOptionsFilePath(const std::string& executablePath);

// Adds the options of the executable's options file, when it may be used, to the option list;
// a file that is missing, refused or unreadable is a trace line and nothing more.
void AddVmOptionsFromFile(OptionList* options);
