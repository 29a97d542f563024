// What one launch holds from its start until the VM has ended: the state that was global or
// static before. java_main owns it; the VM's exit and abort hooks, which get no context, reach
// it through the one pointer java_main keeps while the VM may call them, and the first
// instance's receiver thread gets its part when it is started.
#pragma once

#include "instance/instance_guard.h"
#include "payload/class_cache.h"
#include "payload/class_data_archive.h"
#include "runtime/jre_home.h"
#include "runtime/jvm_entry_points.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct Launch {
    RuntimeRequirement runtime;
    JvmEntryPoints jvmEntryPoints;       // bound before the VM exists, never changed afterwards
    const char* cacheFilePath = nullptr; // set before the VM exists, never changed afterwards
    // Written by the exit hook on a VM thread, read once by the main thread after main returned.
    std::atomic<std::int32_t> exitStatus{0};
    // Where the options file's options came from ("<file>: line 2 -Xfoo, ..."), empty for none:
    // the VM names an option it refuses but not where it came from.
    std::string optionsFileOrigins;
    // Option texts the option list refers to until the VM exists.
    std::string agentOption;
    std::string javaCommandOption;
    std::deque<std::string> convertedOptionTexts; // the options in the VM's code page
    std::optional<std::string> mainClass;
    bool definesSplashClass = false; // a splash picture is packed: wendmoor.Splash is defined
    // The embedded VM options and the words the option list refers to.
    std::vector<std::string> vmOptionTexts;
    std::vector<char*> vmOptionWords;
    FirstInstance firstInstance;
    ClassCache classCache;
    ClassDataArchive classDataArchive;
};
