// Files in a folder of the running user's own, which no other user may change: the class-data
// archives, which the VM maps and trusts like its own code.
#pragma once

#include "platform/cache_files.h"
#include "platform/system_result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Opens <parent>/<name> as a folder, making it (for the user alone, POSIX mode 0700) when it is
// missing, and checks it on the open handle: a folder, not a link, owned by the running user and
// writable by nobody else. The parent itself may be the system's (owned by root) or a sticky
// one. False with the reason when the folder cannot be made or fails a check.
bool OpenPrivateFolder(const std::string& parent, const char* name, std::string* path,
                       std::string* reason);

struct OwnFile {
    bool exists = false;
    bool usable = false; // a regular file (no link) of the running user that nobody else may change
    std::int64_t size = -1; // of a usable file
};

// Looks at a path of a private folder without following a link.
OwnFile InspectOwnFile(const char* path);

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0; // in the platform's own units
};

// Size and modification time of the file a path names (links followed, as the VM follows them).
std::optional<FileStamp> StampOfFile(const char* path);

// The bytes this process may still write on the file system of a folder; none when unknown.
std::optional<std::uint64_t> FreeBytesInFolder(const std::string& folder);

// Removes a file of a private folder, also one the VM made read-only (HotSpot writes its
// archives with mode 0444, which Windows keeps as the read-only attribute). False when it stays.
bool RemovePrivateFile(const char* path);

// Opens (and makes) a lock file and takes it for this process alone without waiting; it is
// released when the handle is closed or the process ends. kBusy when another process holds it.
[[nodiscard]] SystemResult<OwnedFile> TryTakeFileLock(const char* path);

} // namespace platform
