#include "pack/resource_model.h"

std::string ResourceName::Display() const {
    if (numeric)
        return std::to_string(id);
    std::string ascii;
    for (char16_t c : text)
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
}

const CatalogueType* FindCatalogueType(const std::string& type) {
    for (const CatalogueType& entry : kCatalogueTypes)
        if (type == entry.type)
            return &entry;
    return nullptr;
}
