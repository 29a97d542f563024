#include "platform/whole_file.h"

#include "platform/system_error.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

std::int64_t RegularFileSize(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(FileCallPath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string NonRegularFileAt(const char* path) {
    HANDLE file = CreateFileW(
        FileCallPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string kind;
    BY_HANDLE_FILE_INFORMATION info;
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        if (!GetFileInformationByHandle(file, &info))
            kind = "no regular file";
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = "a folder";
        else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            kind = "a link";
        break;
    case FILE_TYPE_CHAR:
        kind = "a device";
        break;
    case FILE_TYPE_PIPE:
        kind = "a pipe";
        break;
    default:
        kind = "no regular file";
    }
    CloseHandle(file);
    return kind;
}

namespace {

// The volume and file number of what path leads to (links followed).
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE file = CreateFileW(FileCallPath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return known;
}

} // namespace

bool SameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return FileIdentity(a, &first) && FileIdentity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace platform
