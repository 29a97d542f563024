// The registry file that stands in for HKEY_LOCAL_MACHINE: parsed directly, then read by the
// runtime lookup through the platform's registry calls into its fixed buffers.
#include "fuzz_support.h"
#include "core/diagnostics.h"
#include "platform/posix/registry_file.h"
#include "runtime/bounded_path.h"
#include "runtime/jre_home.h"
#include "runtime/search_log.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

const char* const kKeys[] = {
    "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment",
    "Software\\JavaSoft\\Java Runtime Environment",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto registry = platform::posix::RegistryFile::Parse(bytes);
    for (const char* key : kKeys) {
        registry.KeyExists(key);
        if (const auto* value = registry.FindValue(key, "CurrentVersion"))
            if (value->data.size() > size * 4 + 16)
                std::abort();
    }

    // Every key opened reads the file anew, so one machine root serves every input.
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = fuzz::ScratchFolder() / "root";
        setenv("WENDMOOR_SYSROOT", folder.c_str(), 1);
        return folder;
    }();
    fuzz::WriteFile(root / "etc" / "wendmoor" / "registry.reg", data, size);
    EnableDebugTrace(true);
    // Each input is a launch of its own, with a log of the places searched that ends with
    // it. One kept from input to input would grow with every input, and the leak check
    // that libFuzzer runs whenever an input allocates more than it frees would scan the
    // whole heap after each one.
    SearchLog searched;
    for (const char* key : kKeys) {
        std::optional<std::string> requiredVersion;
        const Result<std::string> home = GetJREHome(key, &requiredVersion, searched);
        if (home && home->size() > kMaxRuntimePathLength)
            std::abort();
    }
    return 0;
}
