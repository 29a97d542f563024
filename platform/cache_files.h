// Files of the machine-wide cache folder, which every user and every launcher shares.
#pragma once

#include "platform/unique_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

struct FileProbe {
    FileHandle handle = kNoFile; // the open's handle value (already closed again), for traces
    std::uint32_t error = 0;     // the system error code taken right after the open
    bool exists = false;
};

// Opens an existing file for reading, sharing nothing, and closes it at once. The file exists when
// the open succeeded or when another process holds it open (a sharing violation).
FileProbe ProbeExistingFile(const char* path);

// Creates a folder of the shared cache: hidden, and every user may create files in it while no
// user may remove or replace another user's files. False when it was not created (also when it
// exists already).
bool CreateSharedFolder(const char* path);

// Opens an existing file for reading; others may read it too, but may neither change, replace nor
// delete it while the handle is open. kNoFile on failure (reason in the last system error).
FileHandle OpenFileForChecking(const char* path);
// The file's size in bytes, or -1.
std::int64_t FileSizeOf(FileHandle file);
// Reads up to size bytes; the count read, 0 at the end, -1 on failure.
std::int64_t ReadFileBytes(FileHandle file, void* buffer, std::uint32_t size);

// Creates a new file that must not exist yet, for reading and writing, sharing only deletion,
// readable by every user. kNoFile on failure.
FileHandle CreateNewFile(const char* path);
// Writes all bytes; false unless every byte was written.
bool WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size);
void CloseFileHandle(FileHandle file);
using OwnedFile = UniqueHandle<FileHandle, kNoFile, CloseFileHandle>;

// Moves a file over another one in the same folder in one step, replacing it. Anyone who opens
// the target path sees either the old file or the new one whole.
bool ReplaceFileWith(const char* source, const char* target);
bool DeleteFileAt(const char* path);

bool IsSharingViolation(std::uint32_t code);

// The names (without folder) of the files that a search pattern "<folder><sep><prefix>*.*" finds;
// the prefix is matched regardless of case, as the Windows file search does.
std::vector<std::string> FindFiles(const char* pattern);

// A text of at most 32 characters that no other call in this or any other running process
// yields, for temporary names.
std::string UniqueFileTag();

// Waits a moment before an operation that another process blocks is tried again.
void PauseBriefly();

} // namespace platform
