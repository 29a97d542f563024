#include "platform/streamed_file.h"

#include "platform/system_error.h"
#include "platform/whole_file.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

std::int64_t Ticks(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

} // namespace

OwnedFile OpenRegularFileForReading(const char* path) {
    HANDLE file = CreateFileW(FileCallPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return OwnedFile();
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        SetLastError(ERROR_SUCCESS);
        return OwnedFile();
    }
    return OwnedFile(reinterpret_cast<FileHandle>(file));
}

std::optional<FileStamp> StampOfOpenFile(FileHandle file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(AsHandle(file), &info))
        return std::nullopt;
    return FileStamp{(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                     Ticks(info.ftLastWriteTime), Ticks(info.ftCreationTime)};
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (file_ == kNoFile)
        return;
    const DWORD saved = GetLastError();
    CloseHandle(AsHandle(file_));
    DeleteFileW(FileCallPath(temporary_.c_str()).c_str());
    file_ = kNoFile;
    SetLastError(saved);
}

std::string FileReplacement::Begin(const char* path, const char*) {
    path_ = path;
    // A name of its own per process and attempt, created new so that nothing else is overwritten.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary_ = path_ + ".partial-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
        file = CreateFileW(FileCallPath(temporary_.c_str()).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return "cannot write beside it: " + SystemErrorText(GetLastError());
    file_ = reinterpret_cast<FileHandle>(file);
    return {};
}

bool FileReplacement::Append(const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : 1u << 30);
        DWORD count = 0;
        if (!WriteFile(AsHandle(file_), next, chunk, &count, nullptr) || count == 0)
            return false;
        next += count;
        size -= count;
    }
    return true;
}

bool FileReplacement::WriteAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : 1u << 30);
        DWORD count = 0;
        if (!WriteFile(AsHandle(file_), next, chunk, &count, &at) || count == 0)
            return false;
        next += count;
        offset += count;
        size -= count;
    }
    // A positioned write moves the file pointer: appending goes on at the end.
    LARGE_INTEGER end = {};
    return SetFilePointerEx(AsHandle(file_), end, nullptr, FILE_END) != 0;
}

std::int64_t FileReplacement::AppendCopyOf(FileHandle, std::uint64_t, std::uint64_t) {
    return 0; // no copy inside the kernel here: the caller reads and writes
}

std::string FileReplacement::Commit() {
    if (!FlushFileBuffers(AsHandle(file_))) {
        const std::string reason = SystemErrorText(GetLastError());
        Discard();
        return reason;
    }
    CloseHandle(AsHandle(file_));
    file_ = kNoFile;
    const std::wstring temporary = FileCallPath(temporary_.c_str());
    // Checked again right before the move, which would replace whatever stands there.
    if (const std::string other = NonRegularFileAt(path_.c_str()); !other.empty()) {
        DeleteFileW(temporary.c_str());
        return "it is " + other + ", not a regular file";
    }
    if (!MoveFileExW(temporary.c_str(), FileCallPath(path_.c_str()).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = SystemErrorText(GetLastError());
        DeleteFileW(temporary.c_str());
        return reason;
    }
    return {};
}

} // namespace platform
