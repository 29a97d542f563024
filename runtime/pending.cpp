// Placeholder until runtime discovery lands: no runtime is ever found.
#include "runtime/jre_home.h"
#include "runtime/jvm_config.h"
#include "runtime/jvm_library.h"

#include "launcher/diagnostics.h"

// The buffer is emptied before returning, so a caller that ignores the result reads an empty
// string; it must hold at least one char, since the size is not looked at.
bool FindJREPath(char* buffer, int) {
    buffer[0] = '\0';
    ReportError("Error: could not find java.dll\n");
    return false;
}
bool GetLauncherHome(char* buffer, int) {
    return buffer[0] = '\0', false;
}
// Unlike GetLauncherHome, this leaves the buffer as it was, so only the result may be relied on.
bool GetJREHome(char*, int, const char*) {
    return false;
}
int ReadJvmConfig(const char*) {
    return 0;
}
const char* GetArchitectureName() {
    return "unknown";
}
int IsRunningUnderWow64() {
    return 0;
}
bool JvmLibraryExists(const char*, const char*, char*, int) {
    return false;
}
bool SelectKnownVm(const char*, char*, int) {
    return false;
}
void ReleaseKnownVmTable() {}
bool BindJvmLibrary(const char*, JvmEntryPoints*) {
    return false;
}
