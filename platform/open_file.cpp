#include "platform/open_file.h"

namespace platform {

void CloseStream(std::FILE* stream) {
    if (stream)
        std::fclose(stream);
}

} // namespace platform
