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

bool StandardErrorGoesNowhere() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return true;
    // A handle value that names no open object reads as an unknown type with an error.
    SetLastError(NO_ERROR);
    return GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR;
}

bool AskWarningQuestion(const char* text, const char* title) {
    return MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void OpenWebAddress(const char* address) {
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace platform
