// Finding the home folder of the Java runtime: private runtime, the maker's keys, the public key.
#pragma once

inline constexpr int kJrePathBufferSize = 1024;

bool FindJREPath(char* buffer, int size);
bool GetLauncherHome(char* buffer, int size);
bool GetJREHome(char* buffer, int size, const char* keyName);
