// Files of the class cache's folders: the machine-wide one that every user shares and the
// per-user one. Everything inside a folder is reached through the folder's open handle (POSIX:
// the *at calls; Windows: the folder is held open so that nobody can rename or remove it), so a
// folder that someone replaces after it was checked is never used.
#pragma once

#include "platform/resources.h"
#include "platform/system_result.h"
#include "platform/unique_handle.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;
void CloseFileHandle(FileHandle file);
using OwnedFile = UniqueHandle<FileHandle, kNoFile, CloseFileHandle>;

// An open folder and the path it was opened by (for messages, and for the Windows calls that take
// a path). Folders stay open until the process ends.
struct Folder {
    std::intptr_t handle = -1;
    std::string path;
};

enum class FolderAccess {
    kShared,   // every user may create files, only a file's owner may remove or replace it; hidden
    kPersonal, // the running user alone (POSIX mode 0700)
};

// Opens a folder by its full path, following links (the system's or the user's own places).
[[nodiscard]] SystemResult<Folder> OpenFolderByPath(const char* path);

struct SubfolderOpen {
    // The failure when it cannot be opened as a folder: a link, a file, no right.
    SystemResult<Folder> folder{SystemFailure{}};
    bool created = false; // this call made it, with the access asked for
};

// Opens the folder `name` inside parent without following a link, making it first when it is
// missing. A folder made here gets its access set on its open handle, whatever the umask.
SubfolderOpen OpenOrMakeSubfolder(const Folder& parent, const char* name, FolderAccess access);

// Opens the entry `name` of folder for reading, never through a link and never blocking on a FIFO
// or device; others may read it too, but may neither change, replace nor delete it while the
// handle is open (Windows). What was opened still has to be inspected (InspectOpenFile): this
// also opens folders and other kinds.
[[nodiscard]] SystemResult<OwnedFile> OpenEntryForChecking(const Folder& folder, const char* name);

// Reads up to size bytes at offset; the count read, 0 at the end, -1 on failure.
std::int64_t ReadFileAt(FileHandle file, void* buffer, std::uint32_t size, std::int64_t offset);

// Creates the new file `name` in folder that must not exist yet, for writing, readable by every
// user and writable by its owner only.
[[nodiscard]] SystemResult<OwnedFile> CreateNewFileIn(const Folder& folder, const char* name);
// Writes all bytes; a failure unless every byte was written.
SystemStatus WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size);
// Copies size bytes at offset of the running executable's own file into the new, empty file,
// inside the kernel (POSIX copy_file_range), so that the bytes are neither mapped nor copied
// through the process. Only when the executable file is still the one of that identity; false
// when the copy cannot be made here, with the file left empty again for the caller to write.
bool CopyFromOwnExecutable(FileHandle file, const FileIdentity& executable, std::uint64_t offset,
                           std::uint32_t size);

// Moves an entry over another one of the same folder in one step, replacing it. Anyone who opens
// the target sees either the old file or the new one whole.
bool ReplaceEntry(const Folder& folder, const char* source, const char* target);
bool DeleteEntry(const Folder& folder, const char* name);

bool IsSharingViolation(std::uint32_t code);
// True when the last failure means that nothing exists under the name.
bool IsMissingEntry(std::uint32_t code);

// The names of the entries of folder that begin with one of the prefixes, the case of ASCII
// letters ignored as the Windows file search does; at most the first entriesToRead entries of
// the folder are looked at, so that a folder others fill costs a bounded search.
std::vector<std::string> FindEntries(const Folder& folder,
                                     std::initializer_list<const char*> prefixes,
                                     std::size_t entriesToRead = SIZE_MAX);

// True when no entry of folder was added, removed or renamed since the open file got its name
// there (POSIX: the folder's modification time is not later than the file's change time, which
// the move into place set together with it). False when that cannot be told (Windows).
bool FolderUnchangedSince(const Folder& folder, FileHandle file);

// A text of at most 32 characters, beginning with the process id and a '-', that no other call
// in this or any other running process yields, for temporary names.
std::string UniqueFileTag();
// True unless the process with this id has certainly ended.
bool ProcessMayBeRunning(std::uint32_t processId);

// Marks the open file `name` of folder as in use by this process for as long as the handle stays
// open, so that ReplaceEntryUnlessInUse and DeleteEntryUnlessInUse of other launches leave it
// alone (POSIX: a shared lock on the file; Windows: the handle already refuses deletion), and
// confirms that the name still leads to that file. False when the lock cannot be had at once
// (someone is removing or replacing the file) or the name now leads elsewhere: open it again.
bool HoldInUse(const Folder& folder, const char* name, FileHandle file);

// ReplaceEntry and DeleteEntry that leave a file some process holds in use (HoldInUse) as it is.
// ReplaceEntryUnlessInUse moves to a free name without replacing anything that appeared there
// meanwhile, and replaces a file only while it holds that file exclusively. An entry that cannot
// be opened to look (a link, a file that may not be read) nobody holds: it goes after a second
// look under the folder's lock (POSIX; platform/guarded_entry_change.h has the order of steps).
// DeleteEntryUnlessInUse leaves another user's entry alone without opening it (POSIX; on
// Windows the delete itself is refused). When the target is in use the last system error is
// the platform's "busy" code.
bool ReplaceEntryUnlessInUse(const Folder& folder, const char* source, const char* target);
enum class EntryRemoval { kRemoved, kInUse, kFailed };
EntryRemoval DeleteEntryUnlessInUse(const Folder& folder, const char* name);

// Makes FolderUnchangedSince false for every file now in folder (POSIX: its modification time
// becomes now), so that a later launch looks through it again.
void MarkFolderChanged(const Folder& folder);

// Waits a moment before an operation that another process blocks is tried again.
void PauseBriefly();

} // namespace platform
