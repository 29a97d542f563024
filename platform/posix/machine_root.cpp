#include "platform/posix/machine_root.h"

#include <cstdlib>

namespace platform::posix {

std::string MachineRoot() {
    const char* variable = std::getenv("WENDMOOR_SYSROOT");
    std::string root = variable ? variable : "";
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

} // namespace platform::posix
