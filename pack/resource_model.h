// The resources of a launcher image, independent of how the image stores them.
#pragma once

#include "pack/input_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A resource type or name: a number, or a string (PE resources allow both).
struct ResourceName {
    bool numeric = true;
    std::uint32_t id = 0;
    std::u16string text;

    static ResourceName Number(std::uint32_t value) { return {true, value, {}}; }
    static ResourceName Text(const std::string& ascii) {
        return {false, 0, std::u16string(ascii.begin(), ascii.end())};
    }
    bool operator==(const ResourceName&) const = default;
    std::string Display() const; // "3000" or "MAIN-CLASS"
};

// Bytes that stay in their file until the output is written, so that a large payload is never
// held in memory whole.
struct FileSpan {
    std::shared_ptr<const InputFile> file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct Resource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 1033;
    std::vector<unsigned char> bytes;
    std::uint32_t codePage = 0; // kept from a PE data entry; 0 for resources the packer adds
    std::optional<FileSpan> stored =
        std::nullopt; // where the bytes are when they are not in `bytes`
    // The MD5-SUM the packer computes from the CLASSES bytes as they pass into the output:
    // `bytes` holds zero bytes in place of the digest text until then.
    bool payloadDigest = false;

    std::uint64_t Size() const { return stored ? stored->size : bytes.size(); }
};

using ResourceList = std::vector<Resource>;
