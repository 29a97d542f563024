// Finding the home folder of the Java runtime: private runtime, the maker's keys, the public key.
#pragma once

#include "platform/registry.h"

#include <optional>
#include <string>

inline constexpr int kJrePathBufferSize = 1024;

// What the runtime search looks for.
struct RuntimeRequirement {
    // The version subkey to read; when none is asked for, the first key's CurrentVersion sets it
    // and the keys read after it must offer the same version.
    std::optional<std::string> version;
    bool publicRuntimeAllowed = false;
};

bool FindJREPath(char* buffer, int size, RuntimeRequirement* requirement);
bool GetLauncherHome(char* buffer, int size);
bool GetJREHome(char* buffer, int size, const char* keyName,
                std::optional<std::string>* requiredVersion);

// Reads one REG_SZ value of an open key; false for a missing value, another type, or a value
// whose stored size is not strictly below size.
bool ReadRegistryString(platform::RegistryKey key, const char* valueName, char* buffer, int size);
