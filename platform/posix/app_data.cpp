#include "platform/app_data.h"

#include "platform/posix/machine_root.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// A fresh machine root (a test's, or a user's isolated one) gets its var/tmp the way the system
// has it: open to every user, sticky.
bool EnsureFolder(const char* path, mode_t mode) {
    struct stat info;
    if (stat(path, &info) == 0)
        return S_ISDIR(info.st_mode);
    if (mkdir(path, mode) != 0)
        // Another launch that starts at the same moment may have made it first.
        return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    chmod(path, mode);
    return true;
}

} // namespace

// The machine-wide folders live under WENDMOOR_SYSROOT (default "/"); <root>/var/tmp is the
// folder that every user of a Linux machine may write to and that survives reboots.
bool GetCommonAppDataFolder(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    const std::string root = posix::MachineRoot();
    int length = std::snprintf(buffer, size, "%s/var/tmp", root.c_str());
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        buffer[0] = '\0';
        return false;
    }
    buffer[length - 4] = '\0'; // <root>/var
    const bool varExists = EnsureFolder(buffer, 0755);
    buffer[length - 4] = '/';
    if (!varExists || !EnsureFolder(buffer, 01777)) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace platform
