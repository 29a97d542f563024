#pragma once

#include <cstddef>

namespace platform {

// Writes the full path of the running executable into buffer (NUL-terminated). Returns false when
// the path cannot be determined or does not fit into size bytes with its terminator; the buffer
// then holds an empty text.
bool GetExecutablePath(char* buffer, std::size_t size);

} // namespace platform
