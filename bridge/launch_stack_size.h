// The stack of the thread that creates the VM and runs main: the size the options give with
// -Xss (the VM's own Java threads take theirs from it too), else a default ample for the
// launcher's frames, the VM's start-up and main's deepest calls.
#pragma once

#include <jni.h>

#include <cstddef>

inline constexpr std::size_t kDefaultLaunchStackSize = std::size_t{8} << 20;

// The last well-formed -Xss<size>[k|K|m|M|g|G] of the options, else the default. A malformed or
// zero size is left to the VM to judge and does not count here.
std::size_t LaunchThreadStackSize(const JavaVMOption* options, int count);
