// UTF-16 for the Windows calls: the subsystems hand the backend UTF-8, the backend calls only the
// W functions and hands UTF-8 back.
#pragma once

#include "platform/unicode_text.h"

#include <string>
#include <string_view>

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");

inline std::wstring Wide(std::string_view utf8) {
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

inline std::wstring Wide(const char* utf8) {
    return utf8 ? Wide(std::string_view(utf8)) : std::wstring();
}

inline std::string Narrow(std::wstring_view wide) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// A path for the file calls. Without the "\\?\" form they refuse paths of MAX_PATH (260) units
// or more unless the process is long-path aware, which old systems cannot be; full drive and
// network paths that long get that form, shorter and relative ones stay as they are.
std::wstring FileCallPath(const char* utf8Path);

} // namespace platform
