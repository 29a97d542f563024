#include "platform/open_file.h"

namespace platform {

SystemResult<OwnedStream> OpenFileForReading(const char* path, const char* mode) {
    if (std::FILE* stream = std::fopen(path, mode))
        return OwnedStream(stream);
    return LastSystemFailure();
}

} // namespace platform
