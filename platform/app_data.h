#pragma once

#include <cstddef>

namespace platform {

// Writes the machine-wide application data folder, which every user of the machine shares, into
// buffer (NUL-terminated). False when the folder cannot be determined or does not fit.
bool GetCommonAppDataFolder(char* buffer, std::size_t size);

} // namespace platform
