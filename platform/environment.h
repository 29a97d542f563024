#pragma once

namespace platform {

// True when the variable is defined, also with an empty value.
bool IsEnvironmentVariableDefined(const char* name);

} // namespace platform
