#include "platform/registry.h"

#include <windows.h>

namespace platform {

namespace {

// No registry-view flag: a 32-bit process on 64-bit Windows reads the 32-bit view.
RegistryKey OpenForReading(HKEY parent, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

RegistryKey OpenMachineRegistryKey(const char* keyPath) {
    return OpenForReading(HKEY_LOCAL_MACHINE, keyPath);
}

RegistryKey OpenRegistrySubKey(RegistryKey parent, const char* name) {
    return OpenForReading(static_cast<HKEY>(parent), name);
}

void CloseRegistryKey(RegistryKey key) {
    if (key)
        RegCloseKey(static_cast<HKEY>(key));
}

bool QueryRegistryValueInfo(RegistryKey key, const char* valueName, std::uint32_t* type,
                            std::uint32_t* size) {
    DWORD valueType = 0;
    DWORD valueSize = 0;
    if (RegQueryValueExA(static_cast<HKEY>(key), valueName, nullptr, &valueType, nullptr,
                         &valueSize) != ERROR_SUCCESS)
        return false;
    *type = valueType;
    *size = valueSize;
    return true;
}

bool QueryRegistryValueData(RegistryKey key, const char* valueName, char* buffer,
                            std::uint32_t* size) {
    DWORD valueSize = *size;
    if (RegQueryValueExA(static_cast<HKEY>(key), valueName, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &valueSize) != ERROR_SUCCESS)
        return false;
    *size = valueSize;
    return true;
}

} // namespace platform
