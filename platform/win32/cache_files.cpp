#include "platform/cache_files.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileHandle FromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

} // namespace

FileProbe ProbeExistingFile(const char* path) {
    FileProbe probe;
    HANDLE handle = CreateFileA(path, GENERIC_READ | FILE_READ_DATA, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    probe.error = GetLastError();
    probe.handle = reinterpret_cast<FileHandle>(handle);
    probe.exists = handle != INVALID_HANDLE_VALUE || probe.error == ERROR_SHARING_VIOLATION;
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return probe;
}

bool CreateSharedFolder(const char* path) {
    // The common application data folder's own permissions let every user create files, and
    // keep each file its creator's; the new folder inherits them.
    if (!CreateDirectoryA(path, nullptr))
        return false;
    SetFileAttributesA(path, FILE_ATTRIBUTE_HIDDEN);
    return true;
}

FileHandle OpenFileForChecking(const char* path) {
    return FromHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

std::int64_t FileSizeOf(FileHandle file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(file), &size))
        return -1;
    return size.QuadPart;
}

std::int64_t ReadFileBytes(FileHandle file, void* buffer, std::uint32_t size) {
    DWORD count = 0;
    if (!ReadFile(AsHandle(file), buffer, size, &count, nullptr))
        return -1;
    return count;
}

FileHandle CreateNewFile(const char* path) {
    return FromHandle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size) {
    // One call takes the whole payload straight from the resource bytes.
    DWORD written = 0;
    return WriteFile(AsHandle(file), bytes, size, &written, nullptr) && written == size;
}

void CloseFileHandle(FileHandle file) {
    if (file != kNoFile)
        CloseHandle(AsHandle(file));
}

bool ReplaceFileWith(const char* source, const char* target) {
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool DeleteFileAt(const char* path) {
    return DeleteFileA(path) != 0;
}

bool IsSharingViolation(std::uint32_t code) {
    return code == ERROR_SHARING_VIOLATION;
}

std::vector<std::string> FindFiles(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.emplace_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

std::string UniqueFileTag() {
    static std::atomic<unsigned> sequence{0};
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(static_cast<unsigned long long>(now.QuadPart) % 1000000) + "-" +
           std::to_string(sequence.fetch_add(1));
}

void PauseBriefly() {
    Sleep(20);
}

} // namespace platform
