// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

// The decoded VM-OPTIONS tokens; none, with the line that says why, for a text that cannot be
// used.
Result<std::vector<std::string>> GetVirtualMachineOptions();
// The VM-OPTIONS text with spaces turned into the 0x01 delimiter and "#" expanded, or why there
// is none (PrepareVmOptionsText).
Result<std::string> GetVmOptionsText();
// The expanded CLASS-PATH text (empty when there is none), with a note for each entry left out.
// The report that ends the launch when a folder put in for "#" or "@" holds the path-list
// separator: splitting it would put pieces of the folder on the class path, some relative to
// the current folder.
Result<std::string> GetClassPathFromResource(const char* home);
// The report that ends the launch when a class path value of the VM-OPTIONS tokens holds the
// executable's folder (put in for "#") and that folder holds the path-list separator.
Status VmOptionsClassPathUsable(int count, char* const* tokens);
