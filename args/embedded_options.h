// The VM-OPTIONS and CLASS-PATH texts embedded in the executable.
#pragma once

int GetVirtualMachineOptions(char*** tokens);
char* GetVmOptionsText();
char* UnescapeToken(const char* token);
char* ReplaceAll(const char* text, const char* pattern, const char* replacement);
char* GetClassPathFromResource(const char* home);
const char* GetExecutableDirectory();
