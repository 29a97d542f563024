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

// The catalogue of application resources that the launcher reads.
struct CatalogueType {
    const char* type;
    std::uint32_t id;
    bool launcherLimitsLength; // the launcher refuses a text of 1024 bytes or more
};

inline constexpr CatalogueType kCatalogueTypes[] = {
    {"CLASSES", 1000, false},   {"MAIN-CLASS", 3000, true}, {"CLASS-PATH", 4000, false},
    {"VM-OPTIONS", 5000, true}, {"MD5-SUM", 6000, false},   {"UPDATE-PATH", 8000, true},
};

const CatalogueType* FindCatalogueType(const std::string& type);
