#include "platform/registry.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// No registry-view flag: a 32-bit process on 64-bit Windows reads the 32-bit view.
RegistryKey OpenForReading(HKEY parent, const char* name, REGSAM viewFlag = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ | viewFlag, &key) != ERROR_SUCCESS)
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

namespace {

// The flag is needed on every open below the key as well: a key opened in one view does not
// carry its view over to the keys opened relative to it.
REGSAM ViewFlag(RegistryView view) {
    return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

} // namespace

RegistryKey OpenMachineRegistryKeyInView(const char* keyPath, RegistryView view) {
    return OpenForReading(HKEY_LOCAL_MACHINE, keyPath, ViewFlag(view));
}

RegistryKey OpenRegistrySubKeyInView(RegistryKey parent, const char* name, RegistryView view) {
    return OpenForReading(static_cast<HKEY>(parent), name, ViewFlag(view));
}

std::vector<std::string> RegistrySubKeyNames(RegistryKey key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[256]; // a key name has at most 255 characters
        DWORD length = sizeof name;
        const LONG status = RegEnumKeyExA(static_cast<HKEY>(key), index, name, &length, nullptr,
                                          nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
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
