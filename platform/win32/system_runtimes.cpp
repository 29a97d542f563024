#include "platform/system_runtimes.h"

namespace platform {

std::vector<std::string> SystemRuntimeFolders() {
    return {};
}

} // namespace platform
