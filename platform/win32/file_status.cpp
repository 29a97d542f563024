#include "platform/file_status.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

bool PathHasFileStatus(const char* path) {
    // What a file-status query answers: something (a file or a folder) exists at the path.
    return GetFileAttributesW(FileCallPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace platform
