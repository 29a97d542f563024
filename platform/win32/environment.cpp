#include "platform/environment.h"

#include <windows.h>

namespace platform {

bool IsEnvironmentVariableDefined(const char* name) {
    // A defined but empty variable yields 0 characters and no ERROR_ENVVAR_NOT_FOUND.
    char probe[1];
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableA(name, probe, sizeof probe);
    return length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

} // namespace platform
