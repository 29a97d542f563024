// The console launcher traces and writes errors to standard error; the windowed launcher traces
// nothing and shows fatal errors in a message box. One build of the libraries serves both: each
// executable links the one variant object (core/variant/) that answers for its subsystem.
#pragma once

// True in an executable linked with core/variant/windowed.cpp.
bool IsWindowedBuild();

// The date this executable was built, "Mmm dd yyyy".
inline constexpr const char* kBuildDate = __DATE__;
inline constexpr const char* kLauncherVersion = "3.0";
