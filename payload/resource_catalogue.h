// The resources that make a launcher copy into one application's launcher.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>

// Each reader returns the resource's bytes (read-only, valid until the process ends) or null,
// and sets size to the resource's size in bytes (0 when it is missing).
const void* LoadClassesResource(const char* id, std::uint32_t* size);
const void* LoadMainClassResource(std::uint32_t* size);
const void* LoadClassPathResource(std::uint32_t* size);
const void* LoadVmOptionsResource(std::uint32_t* size);
const void* LoadMd5SumResource(std::uint32_t* size);
const void* LoadUpdatePathResource(std::uint32_t* size);

// A carried resource's bytes (read-only, valid until the process ends) and size.
struct CarriedBytes {
    const void* data = nullptr;
    std::uint32_t size = 0;
};
// The payload, the MD5-SUM and the CLASS-PATH text, or the line that says the launcher lacks it
// (the launch goes on after it); the Load readers above print that line.
Result<CarriedBytes> FindClassesResource(const char* id);
Result<CarriedBytes> FindMd5SumResource();
Result<CarriedBytes> FindClassPathResource();

// Whether the launcher carries the TEXT-ENCODING resource that marks its texts as UTF-8. A
// launcher packed before that mark holds its texts in the ANSI code page it was packed on.
bool ResourceTextsAreUtf8();

// A resource text up to its first NUL byte (or its size), as UTF-8.
std::string ResourceTextAsUtf8(const void* data, std::uint32_t size);

// The main class name, none when it is missing, or the report of one too long (the launch goes
// on without a main class).
Result<std::optional<std::string>> GetMainClassFromResource();

// The update location, or none when it is missing or too long.
std::optional<std::string> GetUpdatePath();
