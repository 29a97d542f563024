#include "platform/open_file.h"

namespace platform {

std::FILE* OpenFileForReading(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

} // namespace platform
