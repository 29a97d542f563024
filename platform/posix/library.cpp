#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

LibraryHandle OpenSystemLibrary(const char* name) {
    // A bare name makes the dynamic loader search only its configured system folders (and
    // LD_LIBRARY_PATH, which the user controls), never the executable's folder. Lazy binding:
    // only the few entry points the launcher calls are ever resolved.
    return dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

LibraryHandle OpenVmLibrary(const char* path, const char*) {
    // libjvm.so finds the runtime's other libraries through its own run path.
    return dlopen(path, RTLD_NOW | RTLD_GLOBAL);
}

std::string LastLibraryErrorText() {
    const char* text = dlerror();
    return text ? text : "";
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    return dlsym(library, name);
}

void CloseLibrary(LibraryHandle library) {
    if (library)
        dlclose(library);
}

} // namespace platform
