// The allocator of the launcher's C texts and tables: it never returns null.
#pragma once

#include <cstddef>

// Ends the process with status 1 ("malloc: <reason>" on standard error) when memory runs out.
void* CheckedMalloc(std::size_t size);

// Ends the process as CheckedMalloc does, for a size that a 32-bit field cannot hold.
[[noreturn]] void EndOutOfMemory();
