#include "platform/debug_output.h"

#include "platform/ansi_text.h"
#include "platform/splash_window.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

void WriteDebugOutput(const char* text) {
    // The ANSI form: every debugger reads it, where the wide one reaches only those that ask.
    OutputDebugStringA(Utf8ToAnsiOrQuestionMarks(text).c_str());
}

// A box must never open behind the splash picture: the user would wait for nothing.
void ShowWarningBox(const char* text, const char* title) {
    CloseSplashWindow();
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_ICONWARNING | MB_OK);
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
    CloseSplashWindow();
    return MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(),
                       MB_ICONWARNING | MB_YESNO) == IDYES;
}

void OpenWebAddress(const char* address) {
    ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace platform
