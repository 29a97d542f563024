// Whether a file or folder may hold code or settings that this process acts on: it belongs to
// the running user or to the administrators, and nobody else may change it.
//
// POSIX: the owner is the effective user or root, and neither the group nor others have write
// permission (an access list that grants anyone else write shows in the group bits). A symbolic
// link counts with its target: the link itself must belong to a trusted owner, since its owner
// could point it elsewhere, and the target must pass the same test.
// Windows: the owner is the running user, the Administrators group, LocalSystem or the
// TrustedInstaller service, and no entry of the access list grants anyone else a right to write,
// delete or change the permissions. A volume without access lists (FAT) has nothing to check, so
// what exists there is taken as trusted.
//
// The check looks at one path; a caller that trusts a folder tree checks each folder that an
// attacker could otherwise replace (see TrustedChain in runtime/).
#pragma once

namespace platform {

enum class FileTrust {
    kTrusted,
    kMissing,          // nothing at the path (or it could not be examined)
    kForeignOwner,     // owned by another user
    kWritableByOthers, // another user (or group) may write, delete or re-permission it
};

FileTrust CheckFileTrust(const char* path);

// Why a path was refused, as a phrase for messages: "owned by another user", ...
inline const char* DescribeFileTrust(FileTrust trust) {
    switch (trust) {
    case FileTrust::kTrusted:
        return "trusted";
    case FileTrust::kMissing:
        return "missing";
    case FileTrust::kForeignOwner:
        return "owned by another user";
    case FileTrust::kWritableByOthers:
        return "writable by other users";
    }
    return "not trusted";
}

} // namespace platform
