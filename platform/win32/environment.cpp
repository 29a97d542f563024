#include "platform/environment.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

bool IsEnvironmentVariableDefined(const char* name) {
    return EnvironmentText(name).has_value();
}

std::optional<std::string> EnvironmentText(const char* name) {
    const std::wstring wideName = Wide(name);
    // Never a buffer of no room: an empty value then reads as one that needs a unit more,
    // and the copy of its zero characters as a failure.
    std::wstring value(1, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0)
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                            : std::optional<std::string>("");
        if (length < value.size()) {
            value.resize(length);
            return Narrow(value);
        }
        value.resize(length); // the room it needs; the value may grow meanwhile: ask again
    }
}

} // namespace platform
