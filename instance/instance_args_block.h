// The hand-off record a second instance sends to the first: a 32-bit little-endian count, the
// texts each followed by one NUL, then five zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The tag that marks a hand-off among the messages the first instance's receiver gets.
inline constexpr std::uintptr_t kInstanceArgsTag = 0xCAFE;

// Count field plus the five zero bytes that close every block.
inline constexpr std::size_t kInstanceArgsBlockOverhead = 9;

// The block for these arguments (a negative count is taken as none).
std::vector<unsigned char> BuildInstanceArgsBlock(int argc, const char* const* argv);

// Splits a received block of size bytes into pointers to its texts (into the block itself).
// Returns false, leaving texts empty, for a block that does not hold what its count promises
// inside its size: shorter than the overhead, a negative count, more texts than fit, or a text
// whose NUL is missing before the closing five bytes. Reads nothing at or past size.
bool SplitInstanceArgsBlock(const unsigned char* bytes, std::size_t size,
                            std::vector<const char*>* texts);
