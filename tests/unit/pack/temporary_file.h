// A file of the test's own in the system's temporary folder, removed with the object.
#pragma once

#include "pack/byte_view.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

struct TemporaryFile {
    explicit TemporaryFile(const Bytes& bytes) {
        path = (std::filesystem::temp_directory_path() /
                ("wendmoor-pack-test-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                   .string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path;
};
