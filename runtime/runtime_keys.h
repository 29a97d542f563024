// The registry keys under which runtimes are registered, as the runtime search reads them: the
// key's "CurrentVersion" and the values of its version subkey. When no public runtime is
// registered, the system's default Java runtime (where the system names one) stands in for the
// public key, as if registered there under its own version.
#pragma once

#include <memory>
#include <optional>
#include <string>

// The key under which Java's own installers register public runtimes.
inline constexpr const char* kPublicJreKey = "Software\\JavaSoft\\Java Runtime Environment";

class RuntimeKey {
  public:
    virtual ~RuntimeKey() = default;
    // A REG_SZ value of the key itself, under the rules of ReadRegistryString.
    virtual std::optional<std::string> ReadValue(const char* valueName) = 0;
    // Opens the key's subkey of that version name for the reads below; false when it is missing.
    virtual bool OpenVersion(const char* version) = 0;
    virtual std::optional<std::string> ReadVersionValue(const char* valueName) = 0;
};

// The key below HKEY_LOCAL_MACHINE, or null when it is missing (and, for the public key, the
// system names no default runtime either).
std::unique_ptr<RuntimeKey> OpenRuntimeKey(const char* keyName);
