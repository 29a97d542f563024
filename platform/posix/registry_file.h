// The registry file that stands in for HKEY_LOCAL_MACHINE on POSIX systems: a text file in the
// format the Windows registry editor exports and imports ("REGEDIT4" or "Windows Registry
// Editor Version 5.00"), ASCII/UTF-8 or UTF-16LE with a byte order mark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

struct RegistryFileValue {
    std::uint32_t type = 0;
    std::string data; // the stored bytes; strings are UTF-8 with their terminating zero
};

class RegistryFile {
  public:
    // Reads the file's bytes. A text without a known header line gives an empty registry; lines
    // that cannot be understood are skipped.
    static RegistryFile Parse(std::string_view bytes);

    // Key paths are below HKEY_LOCAL_MACHINE and compared case-insensitively. A key exists when
    // a section names it or one of its subkeys.
    bool KeyExists(std::string_view keyPath) const;
    // The names of a key's subkeys as the file spells them, in the file's (case-blind) order.
    std::vector<std::string> SubKeyNames(std::string_view keyPath) const;

    const RegistryFileValue* FindValue(std::string_view keyPath, std::string_view name) const;

    void SetValue(std::string_view keyPath, std::string_view name, RegistryFileValue value);

  private:
    void DeleteKey(const std::string& normalizedPath);

    // Normalized key path -> (lower-case value name -> value).
    std::map<std::string, std::map<std::string, RegistryFileValue>> keys_;
    // Normalized key path -> the path as its section spelled it.
    std::map<std::string, std::string> spellings_;
};

// A key path in the form the registry file keeps it: lower case, without outer backslashes.
std::string NormalizeRegistryPath(std::string_view keyPath);

} // namespace platform::posix
