// Sorting a word list into launcher switches, VM options, class path entries and leftovers.
#pragma once

#include "args/option_list.h"

#include <optional>
#include <string>

// The launcher's own switches as a command line (or the VM-OPTIONS text) sets them.
struct LaunchSwitches {
    std::optional<std::string> requiredJreVersion; // -jreversion / -jre: the last one counts
    bool publicJreAllowed = false;                 // -publicJRE
    bool agentMode = false;                        // -crypt
    bool dpiAware = false;                         // -dpi
};

// VM options and class path entries go to options, launcher switches to switches. On success
// count and words are replaced by the leftover words; on failure (a switch without its value,
// reported) they are untouched.
bool ParseArguments(int* count, char*** words, LaunchSwitches* switches, OptionList* options);
bool IsKnownVmOption(const char* word);
