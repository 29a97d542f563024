// Finding the home folder of the Java runtime: private runtime, the maker's keys, the public key.
#pragma once

#include "platform/registry.h"

inline constexpr int kJrePathBufferSize = 1024;

bool FindJREPath(char* buffer, int size);
bool GetLauncherHome(char* buffer, int size);
bool GetJREHome(char* buffer, int size, const char* keyName);

// Reads one REG_SZ value of an open key; false for a missing value, another type, or a value
// whose stored size is not strictly below size.
bool ReadRegistryString(platform::RegistryKey key, const char* valueName, char* buffer, int size);
