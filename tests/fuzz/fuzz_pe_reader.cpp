// The packer's reader of PE32 and PE32+ launchers: headers, resource directory, and a rebuild
// with the same resources that must read back as it was written.
#include "pack/launcher_format.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    if (size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    std::unique_ptr<LauncherImage> image;
    try {
        image = OpenPeLauncher(std::move(bytes));
    } catch (const PackError&) {
        return 0;
    }
    const ResourceList resources = image->Resources();
    std::vector<unsigned char> rebuilt;
    try {
        rebuilt = image->Rebuild(resources);
    } catch (const PackError&) {
        return 0; // a layout the packer declines to rewrite, reported as such
    }
    try {
        const ResourceList again = OpenPeLauncher(std::move(rebuilt))->Resources();
        if (again.size() != resources.size())
            std::abort();
    } catch (const PackError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::abort(); // the packer's own output must always read back
    }
    return 0;
}
