#include "platform/library.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

SystemResult<OwnedLibrary> Loaded(HMODULE library) {
    if (library != nullptr)
        return OwnedLibrary(library);
    return LastSystemFailure();
}

} // namespace

SystemResult<OwnedLibrary> OpenSystemLibrary(const char* name) {
    // Only the system folder: a DLL of the same name beside the executable is never taken.
    const std::wstring wideName = Wide(name);
    HMODULE library = LoadLibraryExW(wideName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
        return Loaded(library);
    // Systems without the search flags (Windows 7 before KB2533623) refuse them: name the
    // library by its full path in the system folder instead.
    wchar_t folder[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(folder, MAX_PATH);
    if (folderLength == 0)
        return LastSystemFailure();
    if (folderLength >= MAX_PATH)
        return SystemFailureOf(ERROR_FILENAME_EXCED_RANGE);
    const std::wstring path = std::wstring(folder, folderLength) + L"\\" + wideName;
    return Loaded(LoadLibraryExW(path.c_str(), nullptr, 0));
}

namespace {

std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return {};
    full.resize(written);
    return full;
}

using AddDllDirectoryFunction = void*(WINAPI*)(PCWSTR);

} // namespace

SystemResult<OwnedLibrary> OpenVmLibrary(const char* path, const char* dependencyFolder) {
    // The VM library imports runtime DLLs (vcruntime140.dll, ...) that the runtime ships in its
    // bin folder; the default search order would not look there. AddDllDirectory is looked up
    // at run time since old systems lack it; both calls need full paths.
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto addDllDirectory =
        kernel ? reinterpret_cast<AddDllDirectoryFunction>(
                     reinterpret_cast<void*>(GetProcAddress(kernel, "AddDllDirectory")))
               : nullptr;
    const std::wstring folder =
        dependencyFolder && dependencyFolder[0] ? FullPath(Wide(dependencyFolder)) : std::wstring();
    // The executable's own folder is left out of the search: it may be one that others write to
    // (a download folder), and a DLL of an imported name put there would run in this process.
    // Only the VM library's folder, the runtime's folder added here and the system folder count.
    const std::wstring fullPath = FullPath(Wide(path));
    if (fullPath.empty())
        return Loaded(LoadLibraryExW(FileCallPath(path).c_str(), nullptr, 0));
    const std::wstring callPath = FileCallPath(Narrow(fullPath).c_str());
    if (addDllDirectory && !folder.empty() && addDllDirectory(folder.c_str()) != nullptr) {
        HMODULE library =
            LoadLibraryExW(callPath.c_str(), nullptr,
                           LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                               LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
            return Loaded(library);
    }
    // Without the search flags: the VM library's folder takes the place of the executable's.
    return Loaded(LoadLibraryExW(callPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) {
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
