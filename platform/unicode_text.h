// The launcher's one text type is UTF-8 in std::string; the Windows calls take UTF-16. These
// conversions are exact for every text Windows can hand over: a lone surrogate of a file name
// (allowed there) travels as its generalised 3-byte form and comes back unchanged, so no path
// is ever turned into another one on its way through the subsystems.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The longest start of a UTF-8 text that takes at most maxBytes and does not end inside a
// character, so that a text cut to a byte limit is still UTF-8.
std::string_view Utf8PrefixWithin(std::string_view utf8, std::size_t maxBytes);

// How many UTF-16 units the text takes, which is what the Windows calls count against their
// limits (MAX_PATH and the like).
std::size_t Utf16Length(std::string_view utf8);

// The length of a path as the system's calls count it against their limits: UTF-16 units on
// Windows, bytes elsewhere.
inline std::size_t SystemPathLength(std::string_view utf8) {
#ifdef _WIN32
    return Utf16Length(utf8);
#else
    return utf8.size();
#endif
}

} // namespace platform
