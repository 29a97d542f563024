// The stack of the thread that creates the VM and runs main: the size the options give with
// -Xss (the VM's own Java threads take theirs from it too), else a default ample for the
// launcher's frames, the VM's start-up and main's deepest calls.
#pragma once

#include <jni.h>

#include <cstddef>

inline constexpr std::size_t kDefaultLaunchStackSize = std::size_t{8} << 20;
// Below the least stack any VM takes for a Java thread (136 KiB on Java 17), and room enough for
// the VM to start up until it refuses a smaller -Xss: on a stack of a few pages the VM's creation
// itself overflows and the process ends by a signal.
inline constexpr std::size_t kLeastLaunchStackSize = std::size_t{128} << 10;

// The last well-formed -Xss<size>[k|K|m|M|g|G] of the options (at least kLeastLaunchStackSize),
// else the default. A malformed or zero size is left to the VM to judge and does not count here.
std::size_t LaunchThreadStackSize(const JavaVMOption* options, int count);
