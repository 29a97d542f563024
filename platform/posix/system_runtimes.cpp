#include "platform/system_runtimes.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> SystemRuntimeFolders() {
    const char* root = std::getenv("WENDMOOR_SYSROOT");
    return {std::string(root ? root : "") + "/usr/lib/jvm"};
}

} // namespace platform
