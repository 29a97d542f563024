#include "platform/registry.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// No registry-view flag: a 32-bit process on 64-bit Windows reads the 32-bit view.
SystemResult<OwnedRegistryKey> OpenForReading(HKEY parent, const char* name, REGSAM viewFlag = 0) {
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(parent, Wide(name).c_str(), 0, KEY_READ | viewFlag, &key);
    if (status != ERROR_SUCCESS)
        return SystemFailureOf(static_cast<std::uint32_t>(status));
    return OwnedRegistryKey(key);
}

// A value as the subsystems see it: string values in UTF-8, with their terminator when the
// stored value holds one; other types as stored.
bool ReadValue(RegistryKey key, const char* valueName, DWORD* type, std::string* bytes) {
    const std::wstring name = Wide(valueName);
    std::vector<BYTE> data;
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        const LONG result = RegQueryValueExW(static_cast<HKEY>(key), name.c_str(), nullptr, type,
                                             data.empty() ? nullptr : data.data(), &size);
        if (result == ERROR_SUCCESS && (size <= data.size() || (data.empty() && size == 0))) {
            data.resize(size);
            break;
        }
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            return false;
        data.resize(size); // the value may grow between the calls: ask again
    }
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) {
        bytes->assign(data.begin(), data.end());
        return true;
    }
    std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / 2);
    const bool terminated = !text.empty() && text.back() == L'\0';
    if (terminated)
        text.remove_suffix(1);
    *bytes = Narrow(text);
    if (terminated)
        bytes->push_back('\0');
    return true;
}

} // namespace

SystemResult<OwnedRegistryKey> OpenMachineRegistryKey(const char* keyPath) {
    return OpenForReading(HKEY_LOCAL_MACHINE, keyPath);
}

SystemResult<OwnedRegistryKey> OpenRegistrySubKey(RegistryKey parent, const char* name) {
    return OpenForReading(static_cast<HKEY>(parent), name);
}

namespace {

// The flag is needed on every open below the key as well: a key opened in one view does not
// carry its view over to the keys opened relative to it.
REGSAM ViewFlag(RegistryView view) {
    return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

} // namespace

SystemResult<OwnedRegistryKey> OpenMachineRegistryKeyInView(const char* keyPath,
                                                            RegistryView view) {
    return OpenForReading(HKEY_LOCAL_MACHINE, keyPath, ViewFlag(view));
}

SystemResult<OwnedRegistryKey> OpenRegistrySubKeyInView(RegistryKey parent, const char* name,
                                                        RegistryView view) {
    return OpenForReading(static_cast<HKEY>(parent), name, ViewFlag(view));
}

std::vector<std::string> RegistrySubKeyNames(RegistryKey key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256]; // a key name has at most 255 characters
        DWORD length = 256;
        const LONG status = RegEnumKeyExW(static_cast<HKEY>(key), index, name, &length, nullptr,
                                          nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        names.push_back(Narrow(std::wstring_view(name, length)));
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
    std::string bytes;
    if (!ReadValue(key, valueName, &valueType, &bytes))
        return false;
    *type = valueType;
    *size = static_cast<std::uint32_t>(bytes.size());
    return true;
}

bool QueryRegistryValueData(RegistryKey key, const char* valueName, char* buffer,
                            std::uint32_t* size) {
    DWORD valueType = 0;
    std::string bytes;
    if (!ReadValue(key, valueName, &valueType, &bytes) || bytes.size() > *size) {
        SetLastError(ERROR_MORE_DATA);
        return false;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    *size = static_cast<std::uint32_t>(bytes.size());
    return true;
}

bool MachineRegistryExists() {
    return true;
}

} // namespace platform
