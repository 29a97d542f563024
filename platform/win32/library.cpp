#include "platform/library.h"

#include <windows.h>

namespace platform {

LibraryHandle OpenLibrary(const char* path) {
    return LoadLibraryA(path);
}

LibraryHandle OpenSystemLibrary(const char* name) {
    // Only the system folder: a DLL of the same name beside the executable is never taken.
    return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(LibraryHandle library) {
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
