#pragma once

#include <optional>
#include <string>

namespace platform {

// True when the variable is defined, also with an empty value.
bool IsEnvironmentVariableDefined(const char* name);

// The variable's value; nothing when it is not defined.
std::optional<std::string> EnvironmentText(const char* name);

} // namespace platform
