// Separators of the platform's paths and path lists. The launcher composes every path and class
// path with these, so the same subsystem code serves Windows and POSIX.
#pragma once

namespace platform {

#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
inline constexpr char kPathListSeparator = ';';
inline constexpr const char* kDirSeparatorText = "\\";
inline constexpr const char* kPathListSeparatorText = ";";
// A name that leads to no readable file, in every folder.
inline constexpr const char* kNullDeviceName = "NUL";
#else
inline constexpr char kDirSeparator = '/';
inline constexpr char kPathListSeparator = ':';
inline constexpr const char* kDirSeparatorText = "/";
inline constexpr const char* kPathListSeparatorText = ":";
inline constexpr const char* kNullDeviceName = "/dev/null";
#endif

} // namespace platform
