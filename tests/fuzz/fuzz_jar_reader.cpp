// The packer's reader of the jar it is given: the central directory, every entry's bytes (stored
// or deflated), the manifest's main section and the main class checks.
#include "pack/jar/jar_archive.h"
#include "pack/jar/jar_manifest.h"
#include "pack/launcher_format.h"
#include "pack/jar/main_class_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const Bytes bytes(data, data + size);
    try {
        const JarArchive jar(bytes);
        for (const JarEntry& entry : jar.Entries()) {
            try {
                jar.Read(entry, 1 << 20);
            } catch (const PackError&) {
            }
        }
        try {
            if (const auto manifest = ReadJarManifest(jar)) {
                MainManifestAttribute(*manifest, "Main-Class");
                ChooseMainClass(std::nullopt, &jar, "fuzz.jar");
            }
        } catch (const PackError&) {
        }
    } catch (const PackError&) {
    }
    return 0;
}
