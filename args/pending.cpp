// Placeholder until the argument code lands: every word is left over, nothing is embedded.
#include "args/command_line.h"
#include "args/embedded_options.h"
#include "args/option_list.h"

#include <cstdio>
#include <cstdlib>

bool ParseArguments(int*, char***, int* status) {
    return *status = 1, true;
}
bool IsKnownVmOption(const char*) {
    return false;
}
void AddOption(const char*, void*) {}
void AddOptions(int, char**) {}
void AddClassPath(const char*) {}
void AddClassPathOption() {}
void* CheckedMalloc(std::size_t size) {
    void* block = std::malloc(size);
    if (!block) {
        std::perror("malloc");
        std::exit(1);
    }
    return block;
}
int GetVirtualMachineOptions(char***) {
    return 0;
}
char* GetVmOptionsText() {
    return nullptr;
}
char* UnescapeToken(const char*) {
    return nullptr;
}
char* ReplaceAll(const char*, const char*, const char*) {
    return nullptr;
}
char* GetClassPathFromResource(const char*) {
    return nullptr;
}
const char* GetExecutableDirectory() {
    return "";
}
