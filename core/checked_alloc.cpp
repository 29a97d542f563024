#include "core/checked_alloc.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

void* CheckedMalloc(std::size_t size) {
    // malloc(0) may answer null, which is no shortage: ask for one byte instead.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        std::perror("malloc");
        std::exit(1);
    }
    return block;
}

void EndOutOfMemory() {
    errno = ENOMEM;
    std::perror("malloc");
    std::exit(1);
}
