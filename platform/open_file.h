#pragma once

#include "platform/system_result.h"
#include "platform/unique_handle.h"

#include <cstdio>

namespace platform {

void CloseStream(std::FILE* stream);
using OwnedStream = UniqueHandle<std::FILE*, nullptr, CloseStream>;

// Opens a file by its path (UTF-8) with the C library's mode ("r", "rb").
[[nodiscard]] SystemResult<OwnedStream> OpenFileForReading(const char* path, const char* mode);

} // namespace platform
