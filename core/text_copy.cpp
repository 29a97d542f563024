#include "core/text_copy.h"

#include "core/checked_alloc.h"

#include <cstring>

char* CopyText(std::string_view text) {
    char* copy = static_cast<char*>(CheckedMalloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}
