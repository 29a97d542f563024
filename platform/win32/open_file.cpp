#include "platform/open_file.h"

#include "platform/win32/wide_text.h"

#include <cstdio>

namespace platform {

std::FILE* OpenFileForReading(const char* path, const char* mode) {
    return _wfopen(FileCallPath(path).c_str(), Wide(mode).c_str());
}

} // namespace platform
