// The DEFLATE decoder of the jar reader (stored, fixed and dynamic Huffman blocks).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The bytes that a raw DEFLATE stream of [data, data + size) decodes to, or std::nullopt when the
// stream is damaged, ends early or would decode to more than limit bytes.
std::optional<std::string> InflateRaw(const unsigned char* data, std::size_t size,
                                      std::size_t limit);
