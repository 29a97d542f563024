#include "runtime/jre_home.h"

#include "core/diagnostics.h"
#include "core/path_names.h"
#include "platform/file_status.h"
#include "platform/jre_layout.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "runtime/bounded_path.h"
#include "runtime/runtime_keys.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kScratchBufferSize = 1024;
constexpr int kRegistryValueBufferSize = 1024;

constexpr const char* kMakerKeys[] = {
    "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment",
    "SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment",
};

// The launcher home holds the runtime itself or the runtime in its "jre" folder.
bool FindPrivateJre(char* buffer, int size) {
    if (!GetLauncherHome(buffer, size))
        return false;
    char probe[kScratchBufferSize];
    if (ComposePath(probe, sizeof probe, {buffer, platform::kJavaLibraryInHome}) &&
        platform::PathHasFileStatus(probe))
        return true;
    if (ComposePath(probe, sizeof probe,
                    {buffer, platform::kPrivateJreFolder, platform::kJavaLibraryInHome}) &&
        platform::PathHasFileStatus(probe)) {
        // The probe fitted, so the home with "jre" appended fits the caller's buffer as long as
        // that buffer is as large as the probe's; check all the same.
        char home[kScratchBufferSize];
        if (ComposePath(home, sizeof home, {buffer, platform::kPrivateJreFolder}) &&
            ComposePath(buffer, size, {home}))
            return true;
    }
    return false;
}

} // namespace

bool GetLauncherHome(char* buffer, int size) {
    if (size <= 0)
        return false;
    if (!platform::GetExecutablePath(buffer, static_cast<std::size_t>(size))) {
        buffer[0] = '\0';
        return false;
    }
    // Drop the executable's file name, then its folder: the home is the folder above "bin". It
    // is a prefix of the path, so it fits the buffer.
    const std::optional<std::string> home = AncestorFolder(buffer, 2);
    if (!home) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, home->c_str(), home->size() + 1);
    return true;
}

bool ReadRegistryString(platform::RegistryKey key, const char* valueName, char* buffer, int size) {
    std::uint32_t type = 0;
    std::uint32_t storedSize = 0;
    if (size <= 0 || !platform::QueryRegistryValueInfo(key, valueName, &type, &storedSize))
        return false;
    if (type != platform::kRegistryTypeString)
        return false;
    if (storedSize >= static_cast<std::uint32_t>(size))
        return false;
    std::uint32_t readSize = static_cast<std::uint32_t>(size);
    if (!platform::QueryRegistryValueData(key, valueName, buffer, &readSize))
        return false;
    // A value stored without its terminating zero still reads as a terminated text: the size
    // test above leaves room for one.
    buffer[readSize < static_cast<std::uint32_t>(size) ? readSize : size - 1] = '\0';
    return true;
}

bool GetJREHome(char* buffer, int size, const char* keyName,
                std::optional<std::string>* requiredVersion) {
    const std::unique_ptr<RuntimeKey> key = OpenRuntimeKey(keyName);
    if (key == nullptr) {
        PrintError("GetJREHome(): Error opening registry key '%s'\n", keyName);
        return false;
    }
    char version[kRegistryValueBufferSize];
    if (!key->ReadValue("CurrentVersion", version, sizeof version)) {
        PrintError("Failed reading value of registry key:\n\t%s\\CurrentVersion\n", keyName);
        return false;
    }
    Trace("Current Version : %s\n", version);

    if (!requiredVersion->has_value())
        *requiredVersion = version;
    else if (**requiredVersion != version)
        PrintError("Registry key '%s\\CurrentVersion' has value '%s', but '%s' is required.\n",
                   keyName, version, (*requiredVersion)->c_str());
    const char* required = (*requiredVersion)->c_str();

    if (!key->OpenVersion(required)) {
        PrintError("GetJREHome(): Error opening registry key '%s\\%s'\n", keyName, required);
        return false;
    }
    if (!key->ReadVersionValue("JavaHome", buffer, size)) {
        PrintError("Failed reading value of registry key:\n\t%s\\%s\\JavaHome\n", keyName,
                   required);
        return false;
    }
    Trace("Found java home %s\n", buffer);

    if (IsDebugTraceEnabled()) {
        char microVersion[kRegistryValueBufferSize];
        if (!key->ReadVersionValue("MicroVersion", microVersion, sizeof microVersion))
            Trace("Warning: Can't read MicroVersion\n");
    }
    return true;
}

bool FindJREPath(char* buffer, int size, RuntimeRequirement* requirement) {
    bool found = FindPrivateJre(buffer, size);
    for (const char* makerKey : kMakerKeys) {
        if (found)
            break;
        found = GetJREHome(buffer, size, makerKey, &requirement->version);
    }
    if (!found && requirement->publicRuntimeAllowed) {
        found = GetJREHome(buffer, size, kPublicJreKey, &requirement->version);
        if (found)
            PrintStatus("Using public JRE from %s\n", buffer);
    }
    if (!found) {
        ReportError("Error: could not find java.dll\n");
        return false;
    }
    DebugTrace("JRE path is %s\n", buffer);
    return true;
}
