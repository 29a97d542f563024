#include "platform/file_status.h"

#include <sys/stat.h>

namespace platform {

bool PathHasFileStatus(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

} // namespace platform
