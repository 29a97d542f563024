#include "platform/library.h"

#include "platform/win32/wide_path.h"

#include <windows.h>

namespace platform {

LibraryHandle OpenSystemLibrary(const char* name) {
    // Only the system folder: a DLL of the same name beside the executable is never taken.
    HMODULE library = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    // Systems without the search flags (Windows 7 before KB2533623) refuse them: name the
    // library by its full path in the system folder instead.
    char path[MAX_PATH];
    UINT folderLength = GetSystemDirectoryA(path, MAX_PATH);
    if (folderLength == 0 || folderLength + 1 + lstrlenA(name) >= MAX_PATH)
        return nullptr;
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    return LoadLibraryA(path);
}

namespace {

using AddDllDirectoryFunction = void*(WINAPI*)(PCWSTR);

} // namespace

LibraryHandle OpenVmLibrary(const char* path, const char* dependencyFolder) {
    // The VM library imports runtime DLLs (vcruntime140.dll, ...) that the runtime ships in its
    // bin folder; the default search order would not look there. AddDllDirectory is looked up
    // at run time since old systems lack it; both calls need full paths.
    HMODULE kernel = GetModuleHandleA("kernel32");
    auto addDllDirectory =
        kernel ? reinterpret_cast<AddDllDirectoryFunction>(
                     reinterpret_cast<void*>(GetProcAddress(kernel, "AddDllDirectory")))
               : nullptr;
    char fullFolder[MAX_PATH * 4];
    DWORD folderLength =
        dependencyFolder && dependencyFolder[0]
            ? GetFullPathNameA(dependencyFolder, sizeof fullFolder, fullFolder, nullptr)
            : 0;
    if (addDllDirectory && folderLength > 0 && folderLength < sizeof fullFolder) {
        std::wstring folder = win32::WidePath(fullFolder);
        if (!folder.empty() && addDllDirectory(folder.c_str()) != nullptr) {
            char fullPath[MAX_PATH * 4];
            DWORD pathLength = GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
            if (pathLength > 0 && pathLength < sizeof fullPath) {
                HMODULE library = LoadLibraryExA(fullPath, nullptr,
                                                 LOAD_LIBRARY_SEARCH_DEFAULT_DIRS |
                                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
                if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
                    return library;
            }
        }
    }
    return LoadLibraryA(path);
}

std::string LastLibraryErrorText() {
    DWORD code = GetLastError();
    char text[64];
    wsprintfA(text, "error code %lu", static_cast<unsigned long>(code));
    return text;
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) {
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
