#include "platform/registry.h"

#include "platform/posix/public_jre_fallback.h"
#include "platform/posix/registry_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {

namespace {

// The key under which Java's own installers register public runtimes.
constexpr const char* kPublicJreKey = "Software\\JavaSoft\\Java Runtime Environment";

std::string SystemRoot() {
    const char* root = std::getenv("WENDMOOR_SYSROOT");
    return root && root[0] ? root : "";
}

posix::RegistryFile LoadRegistry(const std::string& root) {
    std::ifstream file(root + "/etc/wendmoor/registry.reg", std::ios::binary);
    if (!file)
        return {};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return posix::RegistryFile::Parse(bytes.str());
}

struct LoadedRegistry {
    std::string root;
    posix::RegistryFile registry;
    bool defaultRuntimeLooked = false;
};

// Read once per machine root (the root only changes between the cases of a test program).
LoadedRegistry& Loaded() {
    static std::optional<LoadedRegistry> loaded;
    const std::string root = SystemRoot();
    if (!loaded || loaded->root != root)
        loaded = LoadedRegistry{root, LoadRegistry(root)};
    return *loaded;
}

posix::RegistryFile& Registry() {
    return Loaded().registry;
}

// Without a registered public runtime the system's default Java runtime takes its place. Looked
// for only when that key is opened, so a launch that never asks for it never looks.
void AddDefaultJavaRuntimeOnce() {
    LoadedRegistry& loaded = Loaded();
    if (loaded.defaultRuntimeLooked)
        return;
    loaded.defaultRuntimeLooked = true;
    posix::RegistryFile& registry = loaded.registry;
    if (registry.KeyExists(kPublicJreKey))
        return;
    if (auto runtime = posix::FindDefaultJavaRuntime(SystemRoot())) {
        registry.SetValue(kPublicJreKey, "CurrentVersion",
                          {kRegistryTypeString, runtime->version + '\0'});
        registry.SetValue(std::string(kPublicJreKey) + "\\" + runtime->version, "JavaHome",
                          {kRegistryTypeString, runtime->home + '\0'});
    }
}

struct OpenKey {
    std::string path;
};

// The public-runtime fallback is only looked for when that key is opened.
bool IsPublicJreKey(const std::string& path) {
    const std::string publicKey = posix::NormalizeRegistryPath(kPublicJreKey);
    const std::string normalized = posix::NormalizeRegistryPath(path);
    return normalized == publicKey || normalized.starts_with(publicKey + "\\");
}

RegistryKey Open(const std::string& path) {
    if (IsPublicJreKey(path))
        AddDefaultJavaRuntimeOnce();
    if (!Registry().KeyExists(path))
        return nullptr;
    return new OpenKey{path};
}

} // namespace

RegistryKey OpenMachineRegistryKey(const char* keyPath) {
    return Open(keyPath);
}

RegistryKey OpenRegistrySubKey(RegistryKey parent, const char* name) {
    if (parent == nullptr || name == nullptr)
        return nullptr;
    // An empty name opens the key itself again, as the Windows registry does.
    return Open(static_cast<OpenKey*>(parent)->path + "\\" + name);
}

void CloseRegistryKey(RegistryKey key) {
    delete static_cast<OpenKey*>(key);
}

bool QueryRegistryValueInfo(RegistryKey key, const char* valueName, std::uint32_t* type,
                            std::uint32_t* size) {
    const auto* value = Registry().FindValue(static_cast<OpenKey*>(key)->path, valueName);
    if (value == nullptr)
        return false;
    *type = value->type;
    *size = static_cast<std::uint32_t>(value->data.size());
    return true;
}

bool QueryRegistryValueData(RegistryKey key, const char* valueName, char* buffer,
                            std::uint32_t* size) {
    const auto* value = Registry().FindValue(static_cast<OpenKey*>(key)->path, valueName);
    if (value == nullptr || value->data.size() > *size)
        return false;
    std::memcpy(buffer, value->data.data(), value->data.size());
    *size = static_cast<std::uint32_t>(value->data.size());
    return true;
}

} // namespace platform
