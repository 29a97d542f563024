#include "platform/private_files.h"

#include <windows.h>

#include <shlobj.h>

namespace platform {
namespace {

constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

std::int64_t Combine(DWORD high, DWORD low) {
    return (static_cast<std::int64_t>(high) << 32) | low;
}

} // namespace

// The local application data folder is the user's alone through its inherited permissions; what
// is checked here is that nothing on the way is a link to somewhere else.
bool OpenPrivateFolder(const std::string& parent, const char* name, std::string* path,
                       std::string* reason) {
    *path = parent + "\\" + name;
    CreateDirectoryA(path->c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        *reason = "not a folder: " + *path;
        return false;
    }
    return true;
}

OwnFile InspectOwnFile(const char* path) {
    OwnFile file;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return file;
    file.exists = true;
    file.usable = (data.dwFileAttributes & kNotAFile) == 0;
    if (file.usable)
        file.size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    return file;
}

std::optional<FileStamp> StampOfFile(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return std::nullopt;
    return FileStamp{
        Combine(data.nFileSizeHigh, data.nFileSizeLow),
        Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

bool RemovePrivateFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileA(path) != 0;
}

FileHandle TryTakeFileLock(const char* path) {
    // Shared with nobody: a second launch's open fails with a sharing violation until this
    // process ends, and nobody can delete the file meanwhile.
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

} // namespace platform
