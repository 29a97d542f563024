#include "platform/registry.h"

#include "platform/posix/machine_root.h"
#include "platform/posix/registry_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace platform {

namespace {

// The registry file as it is now. Each key opened on the machine reads it anew, so that a
// rewritten file or another machine root shows in the next key opened, as the live Windows
// registry would show it; the key's subkeys share its reading.
std::string RegistryFilePath() {
    return posix::MachineRoot() + "/etc/wendmoor/registry.reg";
}

std::shared_ptr<const posix::RegistryFile> ReadMachineRegistry() {
    std::ifstream file(RegistryFilePath(), std::ios::binary);
    if (!file)
        return std::make_shared<const posix::RegistryFile>();
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::make_shared<const posix::RegistryFile>(posix::RegistryFile::Parse(bytes.str()));
}

// An open key and the reading of the file it was opened in.
struct OpenKey {
    std::shared_ptr<const posix::RegistryFile> registry;
    std::string path;
};

const OpenKey& KeyOf(RegistryKey key) {
    return *static_cast<const OpenKey*>(key);
}

SystemResult<OwnedRegistryKey> Open(std::shared_ptr<const posix::RegistryFile> registry,
                                    std::string path) {
    if (!registry->KeyExists(path))
        return SystemFailureOf(ENOENT);
    return OwnedRegistryKey(new OpenKey{std::move(registry), std::move(path)});
}

} // namespace

bool MachineRegistryExists() {
    return std::ifstream(RegistryFilePath(), std::ios::binary).is_open();
}

SystemResult<OwnedRegistryKey> OpenMachineRegistryKey(const char* keyPath) {
    return Open(ReadMachineRegistry(), keyPath);
}

// This stand-in is a 64-bit machine: the 64-bit view is the file's own keys, and the 32-bit
// view of SOFTWARE lies in its WOW6432Node subkey, where the registry editor exports it too.
SystemResult<OwnedRegistryKey> OpenMachineRegistryKeyInView(const char* keyPath,
                                                            RegistryView view) {
    constexpr std::string_view kSoftware = "software";
    std::string path = keyPath;
    const std::size_t start = path.find_first_not_of('\\');
    const std::size_t below = start == std::string::npos ? path.size() : start + kSoftware.size();
    if (view == RegistryView::Bits32 && below < path.size() && path[below] == '\\' &&
        posix::NormalizeRegistryPath(path.substr(start, kSoftware.size())) == kSoftware)
        path.insert(below + 1, "WOW6432Node\\");
    return Open(ReadMachineRegistry(), std::move(path));
}

// The key's path already names its view.
SystemResult<OwnedRegistryKey> OpenRegistrySubKeyInView(RegistryKey parent, const char* name,
                                                        RegistryView) {
    return OpenRegistrySubKey(parent, name);
}

std::vector<std::string> RegistrySubKeyNames(RegistryKey key) {
    if (key == nullptr)
        return {};
    return KeyOf(key).registry->SubKeyNames(KeyOf(key).path);
}

SystemResult<OwnedRegistryKey> OpenRegistrySubKey(RegistryKey parent, const char* name) {
    if (parent == nullptr || name == nullptr)
        return SystemFailureOf(EINVAL);
    // An empty name opens the key itself again, as the Windows registry does.
    return Open(KeyOf(parent).registry, KeyOf(parent).path + "\\" + name);
}

void CloseRegistryKey(RegistryKey key) {
    delete static_cast<OpenKey*>(key);
}

bool QueryRegistryValueInfo(RegistryKey key, const char* valueName, std::uint32_t* type,
                            std::uint32_t* size) {
    const auto* value = KeyOf(key).registry->FindValue(KeyOf(key).path, valueName);
    if (value == nullptr)
        return false;
    *type = value->type;
    *size = static_cast<std::uint32_t>(value->data.size());
    return true;
}

bool QueryRegistryValueData(RegistryKey key, const char* valueName, char* buffer,
                            std::uint32_t* size) {
    const auto* value = KeyOf(key).registry->FindValue(KeyOf(key).path, valueName);
    if (value == nullptr || value->data.size() > *size)
        return false;
    std::memcpy(buffer, value->data.data(), value->data.size());
    *size = static_cast<std::uint32_t>(value->data.size());
    return true;
}

} // namespace platform
