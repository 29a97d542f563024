#include "platform/debug_output.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

void WriteDebugOutput(const char* text) {
    OutputDebugStringA(text);
}

void ShowWarningBox(const char* text, const char* title) {
    MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_OK);
}

bool AskWarningQuestion(const char* text, const char* title) {
    return MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void OpenWebAddress(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace platform
