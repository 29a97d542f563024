// The program's arguments as the subsystems take them: UTF-8 texts.
#pragma once

namespace platform {

// Whether the arguments came from a Unicode command line (Windows), so that they reach Java as
// UTF-16 without any code page; elsewhere they are the locale's bytes and Java decodes them.
#ifdef _WIN32
inline constexpr bool kArgumentsAreUnicode = true;
#else
inline constexpr bool kArgumentsAreUnicode = false;
#endif

#ifdef _WIN32
// The UTF-8 copy of the vector that the start-up code split from the UTF-16 command line (so
// that every character of every argument arrives); it lives until the process ends.
char** Utf8Arguments(int argc, wchar_t** wideArgv);
#endif

} // namespace platform
