// The VM reads its option strings in the system's ANSI code page (HotSpot on Windows makes its
// properties, java.class.path among them, from them with that code page). The launcher's texts
// are UTF-8: each option is converted exactly, a path that has no exact form goes by its short
// name, and what neither can carry is refused by name rather than handed over changed.
#pragma once

#include "core/result.h"

#include <jni.h>

#include <deque>
#include <string>

struct AnsiConversions {
    bool (*exactly)(const std::string& utf8, std::string* ansi);
    std::string (*shortPath)(const std::string& utf8Path); // empty when there is none
    bool (*exists)(const char* utf8Path);
    std::string (*withQuestionMarks)(const std::string& utf8); // "?" for what it cannot hold
};

struct VmOptionText {
    bool converted = false;
    std::string text;    // the option in the VM's code page, when converted
    std::string refused; // otherwise the path, or the whole option, that cannot be carried
    bool refusedIsPath = false;
};

// Converts one option. Paths are the class path entries of "-Djava.class.path=", the file of
// "-javaagent:" and the value of another "-D" property when that value names an existing file.
// A class path entry that names nothing is left out when it does not convert: the VM skips such
// entries anyway, and a changed text could name another file. The command text
// "-Dsun.java.command=" only names the application for jps and jcmd, and main gets the
// arguments it repeats whole: it keeps what the code page holds and has "?" for the rest.
VmOptionText ConvertVmOptionText(const std::string& option, char pathListSeparator,
                                 const AnsiConversions& conversions);

// Converts every option of the list in place; the list then refers to the converted texts kept
// in convertedTexts, which must live until the VM has been created. The report says what could
// not be carried and why when one of them cannot be.
Status ConvertOptionListForVm(JavaVMOption* options, int count,
                              std::deque<std::string>& convertedTexts);
