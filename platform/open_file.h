#pragma once

#include <cstdio>

namespace platform {

// Opens a file by its path (UTF-8) with the C library's mode ("r", "rb"); null on failure (the
// reason in errno).
std::FILE* OpenFileForReading(const char* path, const char* mode);

} // namespace platform
