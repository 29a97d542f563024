#include "platform/debug_output.h"

#include <windows.h>

namespace platform {

void WriteDebugOutput(const char* text) {
    OutputDebugStringA(text);
}

void ShowWarningBox(const char* text, const char* title) {
    MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_OK);
}

} // namespace platform
