#include "platform/file_status.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

bool PathHasFileStatus(const char* path) {
    struct _stat status;
    return _stat(path, &status) == 0;
}

} // namespace platform
