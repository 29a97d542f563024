#include "platform/private_files.h"

#include "platform/win32/wide_text.h"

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
    const std::wstring folder = FileCallPath(path->c_str());
    CreateDirectoryW(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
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
    if (!GetFileAttributesExW(FileCallPath(path).c_str(), GetFileExInfoStandard, &data))
        return file;
    file.exists = true;
    file.usable = (data.dwFileAttributes & kNotAFile) == 0;
    if (file.usable)
        file.size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    return file;
}

std::optional<FileStamp> StampOfFile(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(FileCallPath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return FileStamp{
        Combine(data.nFileSizeHigh, data.nFileSizeLow),
        Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
}

std::optional<std::uint64_t> FreeBytesInFolder(const std::string& folder) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(FileCallPath(folder.c_str()).c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}

bool RemovePrivateFile(const char* path) {
    const std::wstring file = FileCallPath(path);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(file.c_str()) != 0;
}

SystemResult<OwnedFile> TryTakeFileLock(const char* path) {
    // Shared with nobody: a second launch's open fails with a sharing violation until this
    // handle is closed, and nobody can delete the file meanwhile.
    HANDLE handle = CreateFileW(FileCallPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastSystemFailure();
    return OwnedFile(reinterpret_cast<FileHandle>(handle));
}

} // namespace platform
