// Sorting a word list into launcher switches, VM options, class path entries and leftovers.
#pragma once

#include "args/option_list.h"
#include "core/result.h"

#include <optional>
#include <string>

// The launcher's own switches as a command line (or the VM-OPTIONS text) sets them.
struct LaunchSwitches {
    std::optional<std::string> requiredJreVersion; // -jreversion / -jre: the last one counts
    bool publicJreAllowed = false;                 // -publicJRE
    bool agentMode = false;                        // -crypt
    bool dpiAware = false;                         // -dpi
};

// Whether a word list that cannot be parsed ends the launch (the command line) or only gets its
// message (the VM-OPTIONS tokens): a failure that ends it is a fatal line, which the windowed
// build started from the desktop shows in a box.
enum class ParseFailure { kEndsLaunch, kReportedOnly };

// VM options and class path entries go to options, launcher switches to switches. On success
// the leftover words take the first places of the caller's array (no copy is made) and count
// becomes their number; on failure (a switch without its value: the report) both are untouched.
// The notes name the words that are no option, which stay for the application.
Status ParseArguments(int* count, char*** words, LaunchSwitches* switches, OptionList* options,
                      ParseFailure failure = ParseFailure::kEndsLaunch);
bool IsKnownVmOption(const char* word);
