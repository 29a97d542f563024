// jvm.cfg of a runtime: the whole reader over a real file, then the choice of the VM whose
// library path is composed from the stored entries.
#include "fuzz_support.h"
#include "runtime/jvm_config.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::filesystem::path home = fuzz::ScratchFolder() / "jre";
    fuzz::WriteFile(home / "lib" / "jvm.cfg", data, size);
    const int stored = ReadJvmConfig(home.c_str());
    if (stored < 0 || stored > kKnownVmSlots || stored != launcherState.knownVmCount)
        std::abort();
    for (int i = 0; i < stored; ++i)
        if (launcherState.knownVms[i] == nullptr)
            std::abort();
    char jvmPath[1024];
    std::memset(jvmPath, 0x55, sizeof jvmPath);
    if (SelectKnownVm(home.c_str(), jvmPath, sizeof jvmPath) &&
        std::memchr(jvmPath, '\0', sizeof jvmPath) == nullptr)
        std::abort();
    ReleaseKnownVmTable();
    return 0;
}
