// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

// The decoded VM-OPTIONS tokens (new strings, never released); tokens is set only when the count
// is at least 1.
int GetVirtualMachineOptions(char*** tokens);
// The VM-OPTIONS text with spaces turned into the 0x01 delimiter and "#" expanded, or null.
char* GetVmOptionsText();
// New string with every %XX decoded; a "%" without two hex digits stays as it is.
char* UnescapeToken(const char* token);
// New string with every non-overlapping occurrence of pattern replaced, scanning only the input
// text; null when text is null. A null or empty pattern or a null replacement gives a copy.
char* ReplaceAll(const char* text, const char* pattern, const char* replacement);
// The CLASS-PATH entries expanded, each followed by the path-list separator, or null.
char* GetClassPathFromResource(const char* home);
// The executable's drive and folder with its trailing separator, in a process-wide buffer; null
// when the executable's path cannot be read or does not fit its 259 characters, so that no "#"
// entry is ever resolved against the current folder instead.
const char* GetExecutableDirectory();
