#include "pack/resource_model.h"

std::string ResourceName::Display() const {
    if (numeric)
        return std::to_string(id);
    std::string ascii;
    for (char16_t c : text)
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
}
