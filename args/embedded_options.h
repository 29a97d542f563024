// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

// The decoded VM-OPTIONS tokens (new strings, never released); tokens is set only when the count
// is at least 1.
int GetVirtualMachineOptions(char*** tokens);
// The VM-OPTIONS text with spaces turned into the 0x01 delimiter and "#" expanded, or null.
char* GetVmOptionsText();
// The CLASS-PATH entries expanded, each followed by the path-list separator, or null.
char* GetClassPathFromResource(const char* home);
