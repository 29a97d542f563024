// What the running system is: its native processor and whether this process runs emulated.
#pragma once

namespace platform {

// The native processor architecture, numbered as the Windows system information numbers it.
inline constexpr int kProcessorArchitectureX86 = 0;
inline constexpr int kProcessorArchitectureItanium = 6;
inline constexpr int kProcessorArchitectureX64 = 9;
inline constexpr int kProcessorArchitectureUnknown = 0xFFFF;

int NativeProcessorArchitecture();

enum class Wow64Query {
    kUnsupported, // the system has no such query (no IsWow64Process)
    kFailed,      // the query exists but failed
    kAnswered,
};

// Asks whether this is a 32-bit process on 64-bit Windows; answer is 1 or 0 when answered.
Wow64Query QueryRunningUnderWow64(int* answer);

} // namespace platform
