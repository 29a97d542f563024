#include "platform/debug_output.h"

namespace platform {

// The Linux build is a console build: there is no debugger output channel and no message box.
void WriteDebugOutput(const char*) {}
void ShowWarningBox(const char*, const char*) {}
bool StandardErrorGoesNowhere() {
    return false;
}
bool AskWarningQuestion(const char*, const char*) {
    return false;
}
void OpenWebAddress(const char*) {}

} // namespace platform
