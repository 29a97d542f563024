// Composing paths in the launcher's fixed buffers without ever writing past them.
#pragma once

#include <initializer_list>

// Writes the pieces one after another into buffer. When the result with its terminator does not
// fit into size bytes the buffer is left empty and the result is false: such a path is treated
// as one that does not exist.
bool ComposePath(char* buffer, int size, std::initializer_list<const char*> pieces);
