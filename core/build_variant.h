// The console build traces and writes errors to standard error; the windowed build (compiled
// with WENDMOOR_WINDOWED) traces nothing and shows fatal errors in a message box.
#pragma once

#ifdef WENDMOOR_WINDOWED
inline constexpr bool kWindowedBuild = true;
#else
inline constexpr bool kWindowedBuild = false;
#endif

// The date this executable was built, "Mmm dd yyyy".
inline constexpr const char* kBuildDate = __DATE__;
inline constexpr const char* kLauncherVersion = "3.0";
