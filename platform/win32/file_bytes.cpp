#include "platform/file_bytes.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

std::optional<std::vector<unsigned char>> ReadFileByteVector(const char* path, std::uint64_t offset,
                                                             std::size_t maxSize) {
    HANDLE file = CreateFileW(FileCallPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::vector<unsigned char>> bytes;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (GetFileType(file) == FILE_TYPE_DISK &&
        SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
        std::vector<unsigned char> data(maxSize);
        std::size_t filled = 0;
        bool failed = false;
        while (filled < maxSize) {
            const DWORD chunk =
                static_cast<DWORD>(maxSize - filled < (1u << 30) ? maxSize - filled : 1u << 30);
            DWORD count = 0;
            if (!ReadFile(file, data.data() + filled, chunk, &count, nullptr)) {
                failed = true;
                break;
            }
            if (count == 0)
                break;
            filled += count;
        }
        if (!failed) {
            data.resize(filled);
            bytes = std::move(data);
        }
    }
    CloseHandle(file);
    return bytes;
}

std::optional<std::vector<FolderEntry>> ListFolder(const char* path) {
    const DWORD attributes = GetFileAttributesW(FileCallPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += '*';
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(FileCallPath(pattern.c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(entries) : std::nullopt;
    do {
        const std::string name = Narrow(found.cFileName);
        if (name == "." || name == "..")
            continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

std::optional<std::string> ResolvedPath(const char* path) {
    const std::wstring wide = Wide(path);
    if (GetFileAttributesW(FileCallPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::nullopt;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return std::nullopt;
    full.resize(length);
    return Narrow(full);
}

} // namespace platform
