// The option list handed to the VM, the class path, and the allocator that never returns null.
#pragma once

#include <cstddef>

inline constexpr int kInitialClassPathCapacity = 260;

void AddOption(const char* text, void* extraInfo);
void AddOptions(int count, char** texts);
void AddClassPath(const char* entry);
void AddClassPathOption();

// Ends the process with status 1 ("malloc: <reason>" on standard error) when memory runs out.
void* CheckedMalloc(std::size_t size);
