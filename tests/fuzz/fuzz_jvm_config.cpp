// jvm.cfg of a runtime: the whole reader over a real file, then the choice of the VM whose
// library path is composed from the stored entries.
#include "fuzz_support.h"
#include "runtime/bounded_path.h"
#include "runtime/jvm_config.h"
#include "runtime/jvm_config_lines.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::filesystem::path home = fuzz::ScratchFolder() / "jre";
    fuzz::WriteFile(home / "lib" / "jvm.cfg", data, size);
    const Result<KnownVmTable> read = ReadJvmConfig(home.c_str());
    const KnownVmTable knownVms = read ? *read : KnownVmTable{};
    if (knownVms.size() > static_cast<std::size_t>(kKnownVmSlots))
        std::abort();
    const std::optional<std::string> jvmPath = SelectKnownVm(home.string(), knownVms);
    if (jvmPath && jvmPath->size() > kMaxRuntimePathLength)
        std::abort();
    return 0;
}
