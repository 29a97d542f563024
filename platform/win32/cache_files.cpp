#include "platform/cache_files.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <atomic>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

SystemResult<OwnedFile> Opened(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE)
        return LastSystemFailure();
    return OwnedFile(reinterpret_cast<FileHandle>(handle));
}

std::string EntryPath(const Folder& folder, const char* name) {
    return folder.path + "\\" + name;
}

// Held open without delete sharing, the folder can be neither renamed nor removed while this
// process runs, so the paths composed in it keep naming the folder that was checked. A reparse
// point is opened as itself, so that its inspection shows it for what it is.
SystemResult<Folder> HoldFolder(const std::string& path, DWORD linkFlag) {
    HANDLE handle =
        CreateFileW(FileCallPath(path.c_str()).c_str(),
                    FILE_LIST_DIRECTORY | READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | linkFlag, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastSystemFailure();
    return Folder{reinterpret_cast<std::intptr_t>(handle), path};
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool BeginsWithIgnoringCase(const char* name, const char* prefix) {
    for (; *prefix != '\0'; ++name, ++prefix)
        if (LowerAscii(*name) != LowerAscii(*prefix))
            return false;
    return true;
}

} // namespace

SystemResult<Folder> OpenFolderByPath(const char* path) {
    return HoldFolder(path, 0);
}

SubfolderOpen OpenOrMakeSubfolder(const Folder& parent, const char* name, FolderAccess) {
    // A folder made here inherits the permissions of its parent: in the common application data
    // folder every user may create files and each file belongs to its creator; in the user's own
    // local application data folder only that user has access.
    SubfolderOpen result;
    const std::string path = EntryPath(parent, name);
    result.created = CreateDirectoryW(FileCallPath(path.c_str()).c_str(), nullptr) != 0;
    if (result.created)
        SetFileAttributesW(FileCallPath(path.c_str()).c_str(), FILE_ATTRIBUTE_HIDDEN);
    result.folder = HoldFolder(path, FILE_FLAG_OPEN_REPARSE_POINT);
    return result;
}

SystemResult<OwnedFile> OpenEntryForChecking(const Folder& folder, const char* name) {
    return Opened(CreateFileW(
        FileCallPath(EntryPath(folder, name).c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ,
        nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

std::int64_t ReadFileAt(FileHandle file, void* buffer, std::uint32_t size, std::int64_t offset) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD count = 0;
    if (!ReadFile(AsHandle(file), buffer, size, &count, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return count;
}

SystemResult<OwnedFile> CreateNewFileIn(const Folder& folder, const char* name) {
    return Opened(CreateFileW(FileCallPath(EntryPath(folder, name).c_str()).c_str(),
                              GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

SystemStatus WriteAllBytes(FileHandle file, const void* bytes, std::uint32_t size) {
    DWORD written = 0;
    if (!WriteFile(AsHandle(file), bytes, size, &written, nullptr))
        return LastSystemFailure();
    // A short write without an error: the device took no more.
    if (written != size)
        return SystemFailureOf(ERROR_WRITE_FAULT);
    return {};
}

bool CopyFromOwnExecutable(FileHandle, const FileIdentity&, std::uint64_t, std::uint32_t) {
    // The payload is a resource of the image; it is written from the image's pages.
    return false;
}

void CloseFileHandle(FileHandle file) {
    if (file != kNoFile)
        CloseHandle(AsHandle(file));
}

bool ReplaceEntry(const Folder& folder, const char* source, const char* target) {
    return MoveFileExW(FileCallPath(EntryPath(folder, source).c_str()).c_str(),
                       FileCallPath(EntryPath(folder, target).c_str()).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool DeleteEntry(const Folder& folder, const char* name) {
    return DeleteFileW(FileCallPath(EntryPath(folder, name).c_str()).c_str()) != 0;
}

bool IsSharingViolation(std::uint32_t code) {
    return code == ERROR_SHARING_VIOLATION;
}

bool IsMissingEntry(std::uint32_t code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

std::vector<std::string> FindEntries(const Folder& folder,
                                     std::initializer_list<const char*> prefixes,
                                     std::size_t entriesToRead) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(FileCallPath(EntryPath(folder, "*").c_str()).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    std::size_t read = 0;
    do {
        if (read++ == entriesToRead)
            break;
        const std::string name = Narrow(entry.cFileName);
        for (const char* prefix : prefixes)
            if (BeginsWithIgnoringCase(name.c_str(), prefix)) {
                names.push_back(name);
                break;
            }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

bool FolderUnchangedSince(const Folder&, FileHandle) {
    // A file keeps its creation time when it is moved into place, so the times cannot tell.
    return false;
}

std::string UniqueFileTag() {
    static std::atomic<unsigned> sequence{0};
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(static_cast<unsigned long long>(now.QuadPart) % 1000000) + "-" +
           std::to_string(sequence.fetch_add(1));
}

bool ProcessMayBeRunning(std::uint32_t processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool HoldInUse(const Folder&, const char*, FileHandle) {
    // The handle shares reading only: nobody can change, rename or delete the file while it is
    // open, so its path keeps naming it.
    return true;
}

bool ReplaceEntryUnlessInUse(const Folder& folder, const char* source, const char* target) {
    // A file held open refuses the move by its sharing mode.
    return ReplaceEntry(folder, source, target);
}

EntryRemoval DeleteEntryUnlessInUse(const Folder& folder, const char* name) {
    if (DeleteEntry(folder, name))
        return EntryRemoval::kRemoved;
    return GetLastError() == ERROR_SHARING_VIOLATION ? EntryRemoval::kInUse : EntryRemoval::kFailed;
}

void MarkFolderChanged(const Folder&) {
    // Nothing to do: FolderUnchangedSince never tells a folder unchanged here.
}

void PauseBriefly() {
    Sleep(20);
}

} // namespace platform
