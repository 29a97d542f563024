#include "runtime/bounded_path.h"

#include <cstring>

bool ComposePath(char* buffer, int size, std::initializer_list<const char*> pieces) {
    if (size <= 0)
        return false;
    std::size_t total = 0;
    for (const char* piece : pieces)
        total += std::strlen(piece);
    if (total >= static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return false;
    }
    // The pieces may include the buffer's own text as the first piece: copy that one first.
    std::size_t length = 0;
    for (const char* piece : pieces) {
        std::size_t pieceLength = std::strlen(piece);
        if (piece != buffer + length)
            std::memmove(buffer + length, piece, pieceLength);
        length += pieceLength;
    }
    buffer[length] = '\0';
    return true;
}
