#include "platform/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// The loader's words about the last failure, as a copy. The loader keeps them, and a record of the
// failure, per thread until dlerror is called once more: that second call releases both, so that
// a failed load or lookup leaves nothing allocated behind (the leak checker does not scan the
// thread's storage where the loader keeps its record).
std::string TakeLoaderError() {
    const char* text = dlerror();
    std::string words = text ? text : "";
    (void)dlerror();
    return words;
}

// The loader's own words (dlerror), with the code of the file's open when it could not be opened
// (the loader keeps none).
SystemResult<OwnedLibrary> Loaded(LibraryHandle library, int openError = 0) {
    if (library != nullptr)
        return OwnedLibrary(library);
    const auto code = static_cast<std::uint32_t>(openError);
    return SystemFailure{.error = code != 0 ? TranslateSystemError(code) : SystemError::kOther,
                         .code = code,
                         .text = TakeLoaderError(),
                         .path = {}};
}

} // namespace

SystemResult<OwnedLibrary> OpenSystemLibrary(const char* name) {
    // A bare name makes the dynamic loader search only its configured system folders (and
    // LD_LIBRARY_PATH, which the user controls), never the executable's folder. Lazy binding:
    // only the few entry points the launcher calls are ever resolved.
    return Loaded(dlopen(name, RTLD_LAZY | RTLD_LOCAL));
}

SystemResult<OwnedLibrary> OpenVmLibrary(const char* path, const char*) {
    // Loaded through a descriptor opened once, so that what the loader maps is the file that was
    // opened, whatever happens to the path meanwhile. The descriptor stays open as long as the
    // library, for good: the VM finds its home from the name it was loaded by, which resolves to
    // the real path only while the descriptor exists. libjvm.so finds the runtime's other
    // libraries from that home.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int openError = fd >= 0 ? 0 : errno;
    if (fd >= 0) {
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
            if (LibraryHandle library = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_GLOBAL))
                return OwnedLibrary(library);
            (void)TakeLoaderError(); // the path's own attempt below reports again
        }
        close(fd);
    }
    // No /proc, or the file could not be opened: the loader takes the path itself.
    return Loaded(dlopen(path, RTLD_NOW | RTLD_GLOBAL), openError);
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        (void)TakeLoaderError(); // the caller names the missing entry point itself
    return symbol;
}

void CloseLibrary(LibraryHandle library) {
    if (library)
        dlclose(library);
}

} // namespace platform
