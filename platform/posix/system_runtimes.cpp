/*
 * Builds the JVM folder path below WENDMOOR_SYSROOT; an unset variable or a root of "/" gives
 * /usr/lib/jvm.
 */
#include "platform/system_runtimes.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> SystemRuntimeFolders() {
    std::string root = std::getenv("WENDMOOR_SYSROOT") ? std::getenv("WENDMOOR_SYSROOT") : "";
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return {root + "/usr/lib/jvm"};
}

} // namespace platform
