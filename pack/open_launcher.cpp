#include "pack/launcher_format.h"

#include "pack/output_sink.h"

std::unique_ptr<LauncherImage> OpenLauncherImage(std::vector<unsigned char> bytes) {
    if (LooksLikeElf(bytes))
        return OpenElfLauncher(std::move(bytes));
    // Anything that starts like a DOS executable is read as a PE image, so that a truncated or
    // damaged one is reported as such rather than as an unknown format.
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return OpenPeLauncher(std::move(bytes));
    throw PackError("not a launcher: neither a PE32, a PE32+ nor a Linux launcher image");
}

std::vector<unsigned char> LauncherImage::Rebuild(const ResourceList& resources) const {
    MemorySink sink;
    WriteTo(resources, sink);
    return sink.Take();
}
