// The UTF-16 form of a path for the W calls: the launcher's paths are UTF-8, and long ones get
// the "\\?\" form (see FileCallPath).
#pragma once

#include "platform/win32/wide_text.h"

#include <string>

namespace platform::win32 {

inline std::wstring WidePath(const char* path) {
    return FileCallPath(path);
}

} // namespace platform::win32
