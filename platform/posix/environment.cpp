#include "platform/environment.h"

#include <cstdlib>

namespace platform {

bool IsEnvironmentVariableDefined(const char* name) {
    return std::getenv(name) != nullptr;
}

} // namespace platform
