#pragma once

#include "platform/system_result.h"
#include "platform/unique_handle.h"

namespace platform {

using LibraryHandle = void*;
void CloseLibrary(LibraryHandle library);
using OwnedLibrary = UniqueHandle<LibraryHandle, nullptr, CloseLibrary>;

// Loads a library of the operating system by name from the system folder only, never from the
// executable's folder or the current directory. The failure holds the loader's reason.
[[nodiscard]] SystemResult<OwnedLibrary> OpenSystemLibrary(const char* name);

// Loads a Java VM library by its full path so that the libraries it imports are found in its own
// folder, in dependencyFolder (the runtime ships them there) and in the system folder, never in
// the executable's folder. The failure holds the loader's reason.
[[nodiscard]] SystemResult<OwnedLibrary> OpenVmLibrary(const char* path,
                                                       const char* dependencyFolder);

void* FindLibrarySymbol(LibraryHandle library, const char* name);

} // namespace platform

// The calling convention of the operating system's own entry points.
#if defined(_WIN32) && !defined(_WIN64)
#define WENDMOOR_SYSTEM_CALL __stdcall
#else
#define WENDMOOR_SYSTEM_CALL
#endif
