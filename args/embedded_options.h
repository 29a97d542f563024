// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

#include <string>
#include <vector>

// The decoded VM-OPTIONS tokens.
std::vector<std::string> GetVirtualMachineOptions();
// The VM-OPTIONS text with spaces turned into the 0x01 delimiter and "#" expanded, or null.
char* GetVmOptionsText();
// The expanded CLASS-PATH text in *text (empty when there is none). False, after reporting it,
// when a folder put in for "#" or "@" holds the path-list separator: splitting it would put
// pieces of the folder on the class path, some relative to the current folder.
bool GetClassPathFromResource(const char* home, std::string* text);
// False, after reporting it, when a class path value of the VM-OPTIONS tokens holds the
// executable's folder (put in for "#") and that folder holds the path-list separator.
bool VmOptionsClassPathUsable(int count, char* const* tokens);
