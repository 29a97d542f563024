// Which launcher builds this platform has: Windows ships each subsystem in both bitnesses, the
// Linux launcher is 64-bit only.
#pragma once

namespace platform {

#ifdef _WIN32
inline constexpr bool kLaunchersOfBothBitnesses = true;
#else
inline constexpr bool kLaunchersOfBothBitnesses = false;
#endif

} // namespace platform
