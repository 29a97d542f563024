#pragma once

#include "platform/unique_handle.h"

#include <string>

namespace platform {

using LibraryHandle = void*;

// Loads a library of the operating system by name from the system folder only, never from the
// executable's folder or the current directory; null on failure.
LibraryHandle OpenSystemLibrary(const char* name);

// Loads a Java VM library by its full path so that the libraries it imports are found in its own
// folder, in dependencyFolder (the runtime ships them there) and in the system folder, never in
// the executable's folder; null on failure.
LibraryHandle OpenVmLibrary(const char* path, const char* dependencyFolder);

// Why the last library load on this thread failed, for a trace line.
std::string LastLibraryErrorText();

void* FindLibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);
using OwnedLibrary = UniqueHandle<LibraryHandle, nullptr, CloseLibrary>;

} // namespace platform

// The calling convention of the operating system's own entry points.
#if defined(_WIN32) && !defined(_WIN64)
#define WENDMOOR_SYSTEM_CALL __stdcall
#else
#define WENDMOOR_SYSTEM_CALL
#endif
