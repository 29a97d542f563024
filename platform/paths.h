// Separators of the platform's paths and path lists. The launcher composes every path and class
// path with these, so the same subsystem code serves Windows and POSIX.
#pragma once

namespace platform {

#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
inline constexpr char kPathListSeparator = ';';
inline constexpr const char* kDirSeparatorText = "\\";
inline constexpr const char* kPathListSeparatorText = ";";
#else
inline constexpr char kDirSeparator = '/';
inline constexpr char kPathListSeparator = ':';
inline constexpr const char* kDirSeparatorText = "/";
inline constexpr const char* kPathListSeparatorText = ":";
#endif

} // namespace platform
