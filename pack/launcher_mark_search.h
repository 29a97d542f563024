#pragma once

#include <cstddef>

// True when [begin, end) holds the launcher mark that the build puts into every launcher.
bool HoldsLauncherMark(const unsigned char* begin, const unsigned char* end);
