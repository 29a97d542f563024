// The packer's command-line options: one table row per option.
#pragma once

#include "pack/options/pack_request.h"

#include <span>
#include <string>

struct PackOption {
    const char* name;      // "--jar"
    const char* valueName; // how the usage text names the value ("FILE"); null: takes none
    bool mayRepeat;        // false: a second use is refused, since only one could count
    // What the option sets. The launch settings are options of their own, one for each row of
    // the settings table.
    void (*apply)(PackRequest& request, const std::string& value);
    const char* help; // one line of the usage text
};

std::span<const PackOption> PackOptions();

// The request of a command line (argv[0] is the program). Throws PackError for an unknown
// option, a missing value or an option given twice that may be given once.
PackRequest ParseCommandLine(int argc, char** argv);

// The usage text, its option lines made from the table.
std::string UsageText();
