// The resource catalogue of the Linux launcher (its own section, or appended to the file): read by
// the launcher itself from its own file and by the packer, which rebuilds it.
#include "pack/launcher_format.h"
#include "formats/appended_catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    unsigned char* file = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    std::memcpy(file, data, size);
    const catalogue::CarriedCatalogue carried = catalogue::FindCarriedCatalogue(file, size);
    if (const catalogue::CatalogueView* view =
            carried.state == catalogue::CatalogueState::kFound ? &carried.view : nullptr) {
        if (view->imageEnd > size)
            std::abort();
        for (const auto& entry : view->entries) {
            if (entry.offset > size || entry.size > size - entry.offset)
                std::abort();
            volatile unsigned char sink = 0;
            if (entry.size)
                sink = file[entry.offset] ^ file[entry.offset + entry.size - 1];
            (void)sink;
        }
    }
    std::free(file);

    std::vector<unsigned char> bytes(data, data + size);
    if (size >= 4)
        std::memcpy(bytes.data(),
                    "\x7f"
                    "ELF",
                    4);
    std::unique_ptr<LauncherImage> image;
    try {
        image = OpenElfLauncher(std::move(bytes));
    } catch (const PackError&) {
        return 0;
    }
    const ResourceList resources = image->Resources();
    try {
        std::vector<unsigned char> rebuilt = image->Rebuild(resources);
        const ResourceList again = OpenElfLauncher(std::move(rebuilt))->Resources();
        if (again.size() != resources.size())
            std::abort();
        for (size_t i = 0; i < again.size(); ++i)
            if (again[i].bytes != resources[i].bytes || !(again[i].type == resources[i].type))
                std::abort();
    } catch (const PackError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::abort(); // a catalogue that read must rebuild, and the rebuilt one must read
    }
    return 0;
}
