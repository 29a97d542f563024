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

#include "platform/unique_handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class FileTrust {
    kTrusted,
    kMissing,          // nothing at the path (or it could not be examined)
    kForeignOwner,     // owned by another user
    kWritableByOthers, // another user (or group) may write, delete or re-permission it
};

FileTrust CheckFileTrust(const char* path);

// Handles that keep checked levels of a path where they were checked for as long as they are
// held. On Windows each level is opened without delete sharing: while the handle is open nobody
// can rename, move or delete that folder or file, and one who already could (an earlier handle
// with delete access) makes the open fail. POSIX keeps nothing here; what it loads goes through
// a descriptor instead.
void CloseHeldLevel(std::intptr_t handle);
using HeldLevel = UniqueHandle<std::intptr_t, -1, CloseHeldLevel>;
using LevelHold = std::vector<HeldLevel>;

// One level of a path as a lookup passes it, a link at it not followed: a folder owned by the
// user or the administrators that nobody else may change, or that others may only add entries
// to (POSIX: sticky; Windows: no right to delete, rename or re-permission what is in it or the
// folder itself); a link of such an owner (where it leads is checked as a level of the real
// path); a file as CheckFileTrust has it. With hold, the level stays open in it once judged
// (whatever the verdict), and is judged on that open handle.
FileTrust CheckPathLevel(const char* path, LevelHold* hold = nullptr);

// The path with every link resolved; empty when it cannot be resolved.
std::string RealPathOf(const char* path);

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

// The same rules for what is already open: the facts of an open file or folder handle, read from
// the handle and never from its path again. This is the basis of every decision about a file that
// another local user may have put in a shared folder (a cache folder, /tmp).

enum class FileKind {
    kRegular,
    kFolder,
    kOther, // a FIFO, a device, a socket: nothing the launcher ever reads as a file
};

struct FileFacts {
    FileKind kind = FileKind::kOther;
    // Owned by the running user or by the administrators (root; on Windows SYSTEM, the
    // Administrators group or TrustedInstaller).
    bool trustedOwner = false;
    // Someone other than the owner and the administrators may change it (POSIX: a group or other
    // write bit; Windows: an allowing ACE with a write right for anyone else, or no DACL).
    bool othersMayWrite = false;
    // A folder in which every user may create entries while only an entry's owner may remove or
    // rename it (POSIX: world-writable with the sticky bit; Windows: the creator-owner model of
    // the common application data folder, so any folder others may write to).
    bool sharedSticky = false;
    std::int64_t size = 0;
};

// The facts of an open file or folder handle; none when the handle cannot be queried.
std::optional<FileFacts> InspectOpenFile(std::intptr_t handle);

// A file that may be used without reading it: a regular file of the expected size (when one is
// known) that only its owner, the running user or the administrators, can change.
inline bool IsTrustedFile(const FileFacts& facts, std::optional<std::int64_t> expectedSize) {
    return facts.kind == FileKind::kRegular && facts.trustedOwner && !facts.othersMayWrite &&
           (!expectedSize || facts.size == *expectedSize);
}

// A folder whose entries can be relied on to stay where they are: ours (or the administrators')
// and closed to others, or a shared folder that keeps each user's entries that user's own. A
// sticky folder owned by another user still qualifies (that is how the first launch on a machine
// leaves it), but its owner may move entries, so files in it are checked by content.
inline bool IsUsableFolder(const FileFacts& facts) {
    return facts.kind == FileKind::kFolder &&
           (facts.sharedSticky || (facts.trustedOwner && !facts.othersMayWrite));
}

// Whether a file that was opened and checked by its content stays as it was checked for as long as
// it is held open. On Windows it does: the handle shares reading only, so nobody may write,
// rename or delete the file meanwhile. On POSIX it does not: whoever may write the file, or move
// it in its folder, still can, and the VM's class loader resolves a class path entry to the
// file's current path and opens that. There a file is only ever used in place when the trust
// rules take it.
#ifdef _WIN32
inline constexpr bool kCheckedFilesStayPut = true;
#else
inline constexpr bool kCheckedFilesStayPut = false;
#endif

// A folder in which the files of the running user stay where that user put them.
inline bool KeepsOwnFilesInPlace(const FileFacts& facts) {
    return IsUsableFolder(facts) && facts.trustedOwner;
}

} // namespace platform
