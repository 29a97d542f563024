// What outlives the launch sequence's own frame: the VM's exit and abort hooks run on VM
// threads, and the first instance's receiver thread needs the running VM. Everything else of a
// launch travels as values.
#pragma once

#include "runtime/jvm_entry_points.h"

#include <atomic>
#include <cstdint>

struct LauncherState {
    const char* cacheFilePath = nullptr; // set before the VM exists, never changed afterwards
    // Written by the exit hook on a VM thread, read once by the main thread after main returned.
    std::atomic<std::int32_t> exitStatus{0};
    JvmEntryPoints jvmEntryPoints; // bound before the VM exists, never changed afterwards
};

extern LauncherState launcherState;
