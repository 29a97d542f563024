#include "platform/app_data.h"

#include "platform/posix/machine_root.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool CopyBounded(char* buffer, std::size_t size, const char* first, const char* second) {
    int length = std::snprintf(buffer, size, "%s%s", first, second);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// Opens the folder `name` in parent, making it with the mode when missing (on its descriptor,
// whatever the umask; another launch that starts at the same moment may make it first).
int OpenOrMakeFolder(int parent, const char* name, mode_t mode) {
    const bool made = mkdirat(parent, name, mode) == 0;
    if (!made && errno != EEXIST)
        return -1;
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && made)
        fchmod(fd, mode);
    return fd;
}

} // namespace

// The machine-wide folders live under the machine root; <root>/var/tmp is the
// folder that every user of a Linux machine may write to and that survives reboots. A fresh
// machine root (a test's, or a user's isolated one) gets its var/tmp the way the system has it:
// open to every user, sticky.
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
    const std::string rootPath = root.empty() ? std::string("/") : root;
    int rootFd = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int varFd = rootFd < 0 ? -1 : OpenOrMakeFolder(rootFd, "var", 0755);
    int tmpFd = varFd < 0 ? -1 : OpenOrMakeFolder(varFd, "tmp", 01777);
    const int error = errno;
    for (int fd : {rootFd, varFd, tmpFd})
        if (fd >= 0)
            close(fd);
    if (tmpFd < 0) {
        // The folder that could not be made or opened, for the message.
        const std::string failed = rootFd < 0 ? rootPath : root + (varFd < 0 ? "/var" : "/var/tmp");
        std::snprintf(buffer, size, "%s", failed.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool GetUserCacheFolder(char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return CopyBounded(buffer, size, xdg, "");
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    return CopyBounded(buffer, size, std::strcmp(home, "/") == 0 ? "" : home, "/.cache");
}

} // namespace platform
