#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The calling thread's last system error code (GetLastError on Windows, errno elsewhere).
std::uint32_t LastSystemErrorCode();

// The system's message text for an error code, or an empty text when the system has none.
std::string SystemErrorText(std::uint32_t code);

} // namespace platform
