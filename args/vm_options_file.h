// VM options a user adds without repacking: <executable's base name>.vmoptions beside the
// executable, one option a line, "#" starting a comment line.
#pragma once

#include "args/option_list.h"
#include "core/result.h"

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
    std::vector<int> optionLines; // the line of each option, from 1
    std::vector<BadVmOptionsLine> badLines;
};

// The file's bytes as UTF-8 text: UTF-8 with or without its byte order mark as it stands,
// UTF-16 with its byte order mark (what Notepad saves as "Unicode") decoded. Bytes that are not
// UTF-8 are what Notepad saves as "ANSI": read in the ANSI code page when ansiCodePage is set
// (Windows), else the file is refused. refusal says why there is no text ("line 3 is not
// UTF-8"), empty when there is one.
struct VmOptionsFileText {
    std::string text;
    std::string refusal;
};
VmOptionsFileText DecodeVmOptionsFile(std::string_view bytes, bool ansiCodePage);

// Lines end with LF or CRLF; blanks around an option are dropped, as are empty lines, comment
// lines and a UTF-8 byte order mark. A line that is too long, holds a control character or does
// not begin with "-" is bad: named, and left out.
VmOptionsFileContent ParseVmOptionsFile(std::string_view text);

// The options file of the executable at executablePath (empty when that is empty).
std::string VmOptionsFilePath(const std::string& executablePath);

// Adds the options of the executable's options file, when it may be used, to the option list;
// a missing file is a trace line, a refused file or line a warning (a note; the launch goes
// on). Returns where the options came from ("<file>: line 2 -Xfoo, ..."), for the report of a
// VM that refuses one; empty for none.
Result<std::string> AddVmOptionsFromFile(OptionList* options);
