// The resources that make a launcher copy into one application's launcher.
#pragma once

#include <cstdint>

// Each reader returns the resource's bytes (read-only, valid until the process ends) or null,
// and sets size to the resource's size in bytes (0 when it is missing).
const void* LoadClassesResource(const char* id, std::uint32_t* size);
const void* LoadMainClassResource(std::uint32_t* size);
const void* LoadClassPathResource(std::uint32_t* size);
const void* LoadVmOptionsResource(std::uint32_t* size);
const void* LoadMd5SumResource(std::uint32_t* size);
const void* LoadUpdatePathResource(std::uint32_t* size);

// The main class name in a process-wide buffer, or null when it is missing or too long.
char* GetMainClassFromResource();

// The update location in a process-wide buffer, or null when it is missing or too long.
char* GetUpdatePath();
