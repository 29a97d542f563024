#include "launcher/dpi_awareness.h"

#include "core/diagnostics.h"
#include "platform/library.h"

#include <cstdint>

namespace {

using SetProcessDpiAwareFunction = int(WENDMOOR_SYSTEM_CALL*)();
using SetProcessDpiAwarenessFunction = long(WENDMOOR_SYSTEM_CALL*)(int);

constexpr int kSystemDpiAware = 1;

// Both libraries stay loaded for the life of the process: their entry points are called after.
platform::LibraryHandle KeepLoaded(const char* name) {
    platform::SystemResult<platform::OwnedLibrary> library = platform::OpenSystemLibrary(name);
    return library ? library->Release() : nullptr;
}

void* Lookup(platform::LibraryHandle library, const char* name) {
    return library ? platform::FindLibrarySymbol(library, name) : nullptr;
}

} // namespace

int EnableDpiAwareness() {
    platform::LibraryHandle user32 = KeepLoaded("User32.dll");
    auto setProcessDpiAware =
        reinterpret_cast<SetProcessDpiAwareFunction>(Lookup(user32, "SetProcessDPIAware"));
    Trace("Found SetProcessDPIAware entry point %x\n",
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(setProcessDpiAware)));

    platform::LibraryHandle shcore = KeepLoaded("SHCore.dll");
    if (Lookup(shcore, "GetProcessDpiAwareness") == nullptr)
        Trace("Your system does not have a GetProcessDpiAwareness function\n");
    auto setProcessDpiAwareness =
        reinterpret_cast<SetProcessDpiAwarenessFunction>(Lookup(shcore, "SetProcessDpiAwareness"));

    if (setProcessDpiAwareness) {
        setProcessDpiAwareness(kSystemDpiAware);
        return 1;
    }
    Trace("Your system does not have a SetProcessDpiAwareness function\n"
          "So attempting to use the WinVista function\n");
    if (setProcessDpiAware)
        Trace(setProcessDpiAware() ? "DPIAwareness enabled\n" : "Could not enable DPI awareness\n");
    else
        Trace("Could not enable DPI awareness: Entrypoint does not exist\n");
    return 1;
}
