// The UTF-16 form of a path in the ANSI code page, for the W calls; empty when it does not
// convert.
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

inline std::wstring WidePath(const char* path) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

} // namespace platform::win32
