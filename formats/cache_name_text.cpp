#include "formats/cache_name_text.h"

std::string CacheNameTextProblem(std::string_view text) {
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            return "it holds a path separator";
        if (c == ':')
            return "it holds a drive or stream mark (:)";
        if (code < 0x20 || code == 0x7F)
            return "it holds a control character";
    }
    if (text.find("..") != std::string_view::npos)
        return "it holds \"..\"";
    return {};
}
