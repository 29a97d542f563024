#pragma once

#include "platform/system_result.h"

#include <string>

namespace platform {

// The full path of the running executable (UTF-8), however long it is.
[[nodiscard]] SystemResult<std::string> ExecutablePath();

} // namespace platform
