// Reading values of the machine-wide registry (HKEY_LOCAL_MACHINE). On POSIX systems a registry
// file in the registry editor's text format stands in for it.
#pragma once

#include "platform/system_result.h"
#include "platform/unique_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using RegistryKey = void*;
void CloseRegistryKey(RegistryKey key);
using OwnedRegistryKey = UniqueHandle<RegistryKey, nullptr, CloseRegistryKey>;

// Value types as the registry numbers them.
inline constexpr std::uint32_t kRegistryTypeString = 1;       // REG_SZ
inline constexpr std::uint32_t kRegistryTypeExpandString = 2; // REG_EXPAND_SZ

// Whether the machine has a registry at all: always on Windows; on POSIX systems when the
// registry file exists.
bool MachineRegistryExists();

// Opens a key below HKEY_LOCAL_MACHINE for reading, in the registry view of the running process.
// kNotFound when the key is missing; another failure when it cannot be read.
[[nodiscard]] SystemResult<OwnedRegistryKey> OpenMachineRegistryKey(const char* keyPath);

// The two registry views of 64-bit Windows. Installers of 32-bit and 64-bit runtimes write their
// keys into the view of their own bitness.
enum class RegistryView { Bits64, Bits32 };

// Opens a key below HKEY_LOCAL_MACHINE, or a subkey of a key opened so, in the given view.
[[nodiscard]] SystemResult<OwnedRegistryKey> OpenMachineRegistryKeyInView(const char* keyPath,
                                                                          RegistryView view);
[[nodiscard]] SystemResult<OwnedRegistryKey>
OpenRegistrySubKeyInView(RegistryKey parent, const char* name, RegistryView view);

// The names of an open key's subkeys, in the registry's order.
std::vector<std::string> RegistrySubKeyNames(RegistryKey key);

// Opens a subkey of an open key for reading.
[[nodiscard]] SystemResult<OwnedRegistryKey> OpenRegistrySubKey(RegistryKey parent,
                                                                const char* name);

// The type and stored size in bytes (terminator included when the value holds one) of a value,
// without its data. False when the value is missing.
bool QueryRegistryValueInfo(RegistryKey key, const char* valueName, std::uint32_t* type,
                            std::uint32_t* size);

// Reads a value's data into buffer; on success size holds the number of bytes written.
bool QueryRegistryValueData(RegistryKey key, const char* valueName, char* buffer,
                            std::uint32_t* size);

} // namespace platform
