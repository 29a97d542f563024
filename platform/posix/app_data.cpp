#include "platform/app_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace platform {

// The machine-wide folders live under WENDMOOR_SYSROOT (default "/"); <root>/var/tmp is the
// folder that every user of a Linux machine may write to and that survives reboots.
bool GetCommonAppDataFolder(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    const char* root = std::getenv("WENDMOOR_SYSROOT");
    if (root == nullptr || root[0] == '\0')
        root = "/";
    std::size_t rootLength = std::strlen(root);
    while (rootLength > 1 && root[rootLength - 1] == '/')
        --rootLength;
    const char* separator = (rootLength == 1 && root[0] == '/') ? "" : "/";
    if (rootLength == 1 && root[0] == '/')
        rootLength = 0;
    int length = std::snprintf(buffer, size, "%.*s%s/var/tmp", static_cast<int>(rootLength), root,
                               separator);
    struct stat info;
    if (length < 0 || static_cast<std::size_t>(length) >= size || stat(buffer, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace platform
