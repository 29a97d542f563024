#include "platform/app_data.h"

#include "platform/posix/machine_root.h"
#include "platform/unique_handle.h"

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

void CloseFolderFd(int fd) {
    close(fd);
}
using OwnedFolderFd = UniqueHandle<int, -1, CloseFolderFd>;

} // namespace

// The machine-wide folders live under the machine root; <root>/var/tmp is the
// folder that every user of a Linux machine may write to and that survives reboots. A fresh
// machine root (a test's, or a user's isolated one) gets its var/tmp the way the system has it:
// open to every user, sticky.
SystemResult<std::string> CommonAppDataFolder() {
    const std::string root = posix::MachineRoot();
    const std::string rootPath = root.empty() ? std::string("/") : root;
    const OwnedFolderFd rootFd(open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const OwnedFolderFd varFd(rootFd ? OpenOrMakeFolder(rootFd.Get(), "var", 0755) : -1);
    const OwnedFolderFd tmpFd(varFd ? OpenOrMakeFolder(varFd.Get(), "tmp", 01777) : -1);
    if (tmpFd)
        return root + "/var/tmp";
    SystemFailure failure = LastSystemFailure();
    // The folder that could not be made or opened, for the message.
    failure.path = !rootFd ? rootPath : root + (!varFd ? "/var" : "/var/tmp");
    return failure;
}

std::optional<std::string> UserCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return std::nullopt;
    return std::string(std::strcmp(home, "/") == 0 ? "" : home) + "/.cache";
}

} // namespace platform
