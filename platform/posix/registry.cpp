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

// This stand-in is a 64-bit machine: the 64-bit view is the file's own keys, and the 32-bit
// view of SOFTWARE lies in its WOW6432Node subkey, where the registry editor exports it too.
RegistryKey OpenMachineRegistryKeyInView(const char* keyPath, RegistryView view) {
    constexpr std::string_view kSoftware = "software";
    std::string path = keyPath;
    const std::size_t start = path.find_first_not_of('\\');
    const std::size_t below = start == std::string::npos ? path.size() : start + kSoftware.size();
    if (view == RegistryView::Bits32 && below < path.size() && path[below] == '\\' &&
        posix::NormalizeRegistryPath(path.substr(start, kSoftware.size())) == kSoftware)
        path.insert(below + 1, "WOW6432Node\\");
    return Open(path);
}

// The key's path already names its view.
RegistryKey OpenRegistrySubKeyInView(RegistryKey parent, const char* name, RegistryView) {
    return OpenRegistrySubKey(parent, name);
}

std::vector<std::string> RegistrySubKeyNames(RegistryKey key) {
    if (key == nullptr)
        return {};
    return Registry().SubKeyNames(static_cast<OpenKey*>(key)->path);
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
