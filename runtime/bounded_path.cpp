#include "runtime/bounded_path.h"

std::optional<std::string> ComposePath(std::initializer_list<std::string_view> pieces,
                                       std::size_t maxLength) {
    std::size_t total = 0;
    for (std::string_view piece : pieces)
        total += piece.size();
    if (total > maxLength)
        return std::nullopt;
    std::string path;
    path.reserve(total);
    for (std::string_view piece : pieces)
        path += piece;
    return path;
}
