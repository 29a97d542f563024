// Runs the launcher's MD5 pass (ComputeMd5Hex, as the class cache calls it on a payload without
// an MD5-SUM text) over a file mapped into memory the way the launcher maps its own executable,
// and prints the digest text, as `openssl md5` does, so that the two can be timed side by side.
// With --time it also prints the microseconds spent inside ComputeMd5Hex on standard error.
//
// usage: wendmoor-md5 [--time] FILE
#include "payload/class_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool timed = argc == 3 && std::strcmp(argv[1], "--time") == 0;
    if (argc != (timed ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s [--time] FILE\n", argv[0]);
        return 2;
    }
    const char* path = argv[argc - 1];
    const int fd = open(path, O_RDONLY);
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0 || info.st_size > UINT32_MAX) {
        std::fprintf(stderr, "%s: cannot read a non-empty file below 4 GB\n", path);
        return 1;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const Result<std::string> digest = ComputeMd5Hex(bytes, static_cast<std::uint32_t>(size));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!digest) {
        std::fprintf(stderr, "%sno digest\n", digest.GetReport().text.c_str());
        return 1;
    }
    std::printf("MD5(%s)= %s\n", path, digest->c_str());
    if (timed)
        std::fprintf(stderr, "%lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    return 0;
}
