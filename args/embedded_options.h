// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

// The decoded VM-OPTIONS tokens (new strings, never released); tokens is set only when the count
// is at least 1.
int GetVirtualMachineOptions(char*** tokens);
// The VM-OPTIONS text with spaces turned into the 0x01 delimiter and "#" expanded, or null.
char* GetVmOptionsText();
// The expanded CLASS-PATH text in *text (null when there is none). False, after reporting it,
// when a folder put in for "#" or "@" holds the path-list separator: splitting it would put
// pieces of the folder on the class path, some relative to the current folder.
bool GetClassPathFromResource(const char* home, char** text);
// False, after reporting it, when a class path value of the VM-OPTIONS tokens holds the
// executable's folder (put in for "#") and that folder holds the path-list separator.
bool VmOptionsClassPathUsable(int count, char* const* tokens);
