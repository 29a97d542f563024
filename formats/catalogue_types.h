// The catalogue of application resources that a launcher carries: one row per resource type,
// shared by the launcher that reads them and the packer that writes them. A new resource type
// is one new row here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A text the launcher reads into a fixed buffer holds at most 1023 bytes.
inline constexpr std::size_t kResourceTextLimit = 1024;

struct CatalogueType {
    std::string_view type; // the resource type name, "MAIN-CLASS"
    std::uint32_t id;      // the one resource of that type, named "#<id>" in the image
    bool limitsLength;     // the launcher refuses a text of kResourceTextLimit bytes or more
};

inline constexpr CatalogueType kCatalogueTypes[] = {
    {"CLASSES", 1000, false},
    {"MAIN-CLASS", 3000, true},
    {"CLASS-PATH", 4000, false},
    {"VM-OPTIONS", 5000, true},
    {"MD5-SUM", 6000, false},
    {"UPDATE-PATH", 8000, true},
    {"LAUNCH-SETTINGS", 9000, false},
    // "UTF-8": the launcher's texts are UTF-8; without it they are in the ANSI code page.
    {"TEXT-ENCODING", 9100, false},
    // A PNG or BMP picture that the Windows launchers show while Java starts.
    {"SPLASH", 9200, false},
};

// The row of a type name, or null for a name that is not in the catalogue.
constexpr const CatalogueType* FindCatalogueType(std::string_view type) {
    for (const CatalogueType& entry : kCatalogueTypes)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// The row of a type that the code names itself; a misspelt name fails the build.
consteval const CatalogueType& CatalogueTypeNamed(std::string_view type) {
    const CatalogueType* found = FindCatalogueType(type);
    if (found == nullptr)
        throw "no such resource type in the catalogue";
    return *found;
}

// "#3000": the resource name under which an image stores the type's resource.
inline std::string ResourceIdName(const CatalogueType& type) {
    std::string name = "#"; // appended, not prefixed: GCC 12 warns about the prefix's memcpy
    name += std::to_string(type.id);
    return name;
}

// "CLASSES, MAIN-CLASS, ...": the type names in catalogue order, for messages.
inline std::string CatalogueTypeList() {
    std::string list;
    for (const CatalogueType& entry : kCatalogueTypes) {
        if (!list.empty())
            list += ", ";
        list += entry.type;
    }
    return list;
}
