// The size texts of the Java VM's memory options (-Xss, -Xmx, ...): decimal digits and an
// optional unit k, m, g or t in either case, nothing else.
#pragma once

#include <string_view>

// False for anything else and for a size that 64 bits cannot hold.
inline bool ParseMemorySize(std::string_view text, unsigned long long* bytes) {
    unsigned long long value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (~0ULL - 9) / 10)
            return false;
        value = value * 10 + static_cast<unsigned long long>(text[i] - '0');
    }
    if (i == 0)
        return false;
    unsigned shift = 0;
    if (i < text.size()) {
        switch (text[i] | 0x20) {
        case 'k':
            shift = 10;
            break;
        case 'm':
            shift = 20;
            break;
        case 'g':
            shift = 30;
            break;
        case 't':
            shift = 40;
            break;
        default:
            return false;
        }
        if (++i != text.size())
            return false;
    }
    if (shift != 0 && value > ((~0ULL) >> shift))
        return false;
    *bytes = value << shift;
    return true;
}
