#include "platform/environment.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

bool IsEnvironmentVariableDefined(const char* name) {
    // A defined but empty variable yields 0 characters and no ERROR_ENVVAR_NOT_FOUND.
    wchar_t probe[1];
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableW(Wide(name).c_str(), probe, 1);
    return length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

} // namespace platform

namespace platform {

std::optional<std::string> EnvironmentText(const char* name) {
    SetLastError(ERROR_SUCCESS);
    const std::wstring wideName = Wide(name);
    DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                        : std::optional<std::string>("");
    std::wstring value(length, L'\0');
    DWORD copied = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    if (copied == 0 || copied >= length)
        return std::nullopt;
    value.resize(copied);
    return Narrow(value);
}

} // namespace platform
