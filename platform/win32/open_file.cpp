#include "platform/open_file.h"

#include "platform/win32/wide_text.h"

#include <cstdio>

#include <windows.h>

namespace platform {

SystemResult<OwnedStream> OpenFileForReading(const char* path, const char* mode) {
    const std::wstring widePath = FileCallPath(path);
    const std::wstring wideMode = Wide(mode);
    SetLastError(ERROR_SUCCESS);
    if (std::FILE* stream = _wfopen(widePath.c_str(), wideMode.c_str()))
        return OwnedStream(stream);
    // The file call's own code; none when the C library refused the mode itself.
    const DWORD code = GetLastError();
    return SystemFailureOf(code != ERROR_SUCCESS ? code : ERROR_INVALID_PARAMETER);
}

} // namespace platform
