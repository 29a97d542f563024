#include "platform/registry.h"

#include "platform/posix/machine_root.h"
#include "platform/posix/registry_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {

namespace {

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
};

// Read once per machine root (the root only changes between the cases of a test program).
LoadedRegistry& Loaded() {
    static std::optional<LoadedRegistry> loaded;
    const std::string root = posix::MachineRoot();
    if (!loaded || loaded->root != root)
        loaded = LoadedRegistry{root, LoadRegistry(root)};
    return *loaded;
}

posix::RegistryFile& Registry() {
    return Loaded().registry;
}

struct OpenKey {
    std::string path;
};

RegistryKey Open(const std::string& path) {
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
