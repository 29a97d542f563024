#include "platform/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {

LibraryHandle OpenSystemLibrary(const char* name) {
    // A bare name makes the dynamic loader search only its configured system folders (and
    // LD_LIBRARY_PATH, which the user controls), never the executable's folder. Lazy binding:
    // only the few entry points the launcher calls are ever resolved.
    return dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

LibraryHandle OpenVmLibrary(const char* path, const char*) {
    // Loaded through a descriptor opened once, so that what the loader maps is the file that was
    // opened, whatever happens to the path meanwhile. The descriptor stays open as long as the
    // library, for good: the VM finds its home from the name it was loaded by, which resolves to
    // the real path only while the descriptor exists. libjvm.so finds the runtime's other
    // libraries from that home.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
            if (LibraryHandle library = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_GLOBAL))
                return library;
        }
        close(fd);
    }
    // No /proc, or the file could not be opened: the loader takes the path itself.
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
