#include "pack/launcher_format.h"

std::unique_ptr<LauncherImage> OpenLauncherImage(std::vector<unsigned char> bytes) {
    if (LooksLikeElf(bytes))
        return OpenElfLauncher(std::move(bytes));
    throw PackError("not a launcher: neither a PE32, a PE32+ nor a Linux launcher image");
}
