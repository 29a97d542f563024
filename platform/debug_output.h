#pragma once

namespace platform {

// Sends a text to the debugger output (nothing where the platform has none).
void WriteDebugOutput(const char* text);

// Shows a modal warning box with one OK button and returns when the user has closed it (nothing
// where the platform has no windows).
void ShowWarningBox(const char* text, const char* title);

// True when the process's standard error reaches nothing: no console, file or pipe was handed
// to it (a windowed program started from the desktop). The console builds always have one.
bool StandardErrorGoesNowhere();

// Shows a modal warning box with the buttons Yes and No; true when the user chose Yes (false
// where the platform has no windows).
bool AskWarningQuestion(const char* text, const char* title);

// Opens a web address in the user's browser (nothing where the platform has no such service).
void OpenWebAddress(const char* address);

} // namespace platform
