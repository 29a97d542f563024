#include "platform/environment.h"

#include <cstdlib>

namespace platform {

bool IsEnvironmentVariableDefined(const char* name) {
    return std::getenv(name) != nullptr;
}

} // namespace platform

namespace platform {

std::optional<std::string> EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

} // namespace platform
