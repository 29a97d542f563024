// The option list handed to the VM and the class path.
#pragma once

#include <cstddef>

inline constexpr int kInitialClassPathCapacity = 260;

void AddOption(const char* text, void* extraInfo);
void AddOptions(int count, char** texts);
void AddClassPath(const char* entry);
void AddClassPathOption();
