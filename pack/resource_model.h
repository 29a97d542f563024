// The resources of a launcher image, independent of how the image stores them.
#pragma once

#include <cstdint>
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

struct Resource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 1033;
    std::vector<unsigned char> bytes;
    std::uint32_t codePage = 0; // kept from a PE data entry; 0 for resources the packer adds
};

using ResourceList = std::vector<Resource>;
