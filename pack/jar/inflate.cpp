/*
 * Decodes a raw DEFLATE stream held in memory into a string, block by block. InflateRaw reads each
 * block's header and either copies stored bytes or builds two Huffman codes, which DecodeBlock
 * uses to append literals and copies of earlier output. One BitStream carries the read position
 * through all of it, so the order of the Take and Decode calls is the format itself. Damage is
 * reported by an empty optional or false, passed up at once, and the output is never allowed to
 * grow past the limit.
 */
#include "pack/jar/inflate.h"

#include <array>
#include <cstdint>

namespace {

// Bits are taken least significant first, as DEFLATE packs them.
class BitStream {
  public:
    BitStream(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    // Tops up the buffer a byte at a time, new bytes going above the bits still held, and returns
    // the lowest count bits. From the byte 0x05, Take(1) gives 1 and Take(2) then gives 2, which
    // InflateRaw reads as a last block with dynamic codes. A count of 0 gives 0 without touching
    // the input, which spans without extra bits rely on.
    std::optional<unsigned> Take(unsigned count) {
        while (held_ < count) {
            if (next_ == size_)
                return std::nullopt;
            buffer_ |= std::uint64_t{data_[next_++]} << held_;
            held_ += 8;
        }
        const unsigned value = static_cast<unsigned>(buffer_ & ((std::uint64_t{1} << count) - 1));
        buffer_ >>= count;
        held_ -= count;
        return value;
    }

    // Drops the bits up to the next byte boundary; a stored block starts there.
    void SkipToByte() {
        buffer_ >>= held_ % 8;
        held_ -= held_ % 8;
    }

    // Whole bytes, after SkipToByte (the bits still held are whole bytes).
    bool CopyBytes(std::size_t count, std::string& out) {
        for (; count > 0 && held_ >= 8; --count) {
            out.push_back(static_cast<char>(buffer_ & 0xFF));
            buffer_ >>= 8;
            held_ -= 8;
        }
        // next_ never passes size_, so the subtraction cannot wrap, while next_ + count could.
        if (count > size_ - next_)
            return false;
        out.append(reinterpret_cast<const char*>(data_ + next_), count);
        next_ += count;
        return true;
    }

  private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    unsigned held_ = 0;
};

constexpr unsigned kLongestCode = 15;

// A canonical Huffman code, decoded one bit at a time by code length.
class HuffmanCode {
  public:
    // False when the lengths over-subscribe the code space.
    bool Assign(const unsigned char* lengths, unsigned count) {
        perLength_.fill(0);
        for (unsigned i = 0; i < count; ++i)
            ++perLength_[lengths[i]];
        // Unused symbols take no code space and must not shift the indexes below.
        perLength_[0] = 0;
        // room is the number of codes still free at each length, doubling with every bit. Lengths
        // 1, 2, 2 leave 1 and then 0; lengths 1, 1, 1 give 2 - 3 = -1 and are refused.
        int room = 1;
        for (unsigned length = 1; length <= kLongestCode; ++length) {
            room = room * 2 - perLength_[length];
            if (room < 0)
                return false;
        }
        // Sorts the symbols by length and, within a length, by value. firstIndex holds the next
        // free slot of each length; it has one element more than perLength_ because the loop
        // writes length + 1. Lengths 2, 1, 0, 2 for symbols 0 to 3 give the order 1, 0, 3.
        std::array<std::uint16_t, kLongestCode + 2> firstIndex{};
        for (unsigned length = 1; length <= kLongestCode; ++length)
            firstIndex[length + 1] = firstIndex[length] + perLength_[length];
        for (unsigned symbol = 0; symbol < count; ++symbol)
            if (lengths[symbol] != 0)
                symbols_[firstIndex[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        return true;
    }

    // Codes of one length are consecutive numbers, so the distance from the first of them is an
    // index into symbols_. With the order 1, 0, 3 from above, the bits 1, 1 miss at length 1, then
    // give code 3, first 2 and index 1, hence symbols_[2], symbol 3.
    std::optional<unsigned> Decode(BitStream& in) const {
        unsigned code = 0;  // the code read so far
        unsigned first = 0; // the first code of the current length
        unsigned index = 0; // where the symbols of the current length start
        for (unsigned length = 1; length <= kLongestCode; ++length) {
            const auto bit = in.Take(1);
            if (!bit)
                return std::nullopt;
            code |= *bit;
            // code is never below first here: a miss means it lies past this length's codes, and
            // both are then shifted alike.
            if (code - first < perLength_[length])
                return symbols_[index + code - first];
            index += perLength_[length];
            first = (first + perLength_[length]) << 1;
            code <<= 1;
        }
        return std::nullopt;
    }

  private:
    std::array<std::uint16_t, kLongestCode + 1> perLength_{};
    std::array<std::uint16_t, 320> symbols_{};
};

// A range of values that one symbol stands for: base plus the number in the next extraBits bits.
// Length symbol 265 is kLengths[8], so it means 11 or 12.
struct Span {
    std::uint16_t base;
    std::uint8_t extraBits;
};

constexpr Span kLengths[29] = {
    {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1}, {13, 1},
    {15, 1}, {17, 1}, {19, 2}, {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3}, {59, 3},
    {67, 4}, {83, 4}, {99, 4}, {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0}};
constexpr Span kDistances[30] = {{1, 0},     {2, 0},     {3, 0},      {4, 0},      {5, 1},
                                 {7, 1},     {9, 2},     {13, 2},     {17, 3},     {25, 3},
                                 {33, 4},    {49, 4},    {65, 5},     {97, 5},     {129, 6},
                                 {193, 6},   {257, 7},   {385, 7},    {513, 8},    {769, 8},
                                 {1025, 9},  {1537, 9},  {2049, 10},  {3073, 10},  {4097, 11},
                                 {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13}};

std::optional<unsigned> TakeSpan(BitStream& in, const Span& span) {
    const auto extra = in.Take(span.extraBits);
    if (!extra)
        return std::nullopt;
    return span.base + *extra;
}

// Decodes symbols up to the end-of-block symbol 256. The output of earlier blocks stays in out, so
// a distance may reach back into it. out.size() must not exceed limit on entry, and each append is
// checked, so limit - out.size() cannot wrap.
bool DecodeBlock(BitStream& in, const HuffmanCode& literals, const HuffmanCode& distances,
                 std::string& out, std::size_t limit) {
    for (;;) {
        const auto symbol = literals.Decode(in);
        if (!symbol || *symbol > 285)
            return false;
        if (*symbol < 256) {
            if (out.size() == limit)
                return false;
            out.push_back(static_cast<char>(*symbol));
            continue;
        }
        if (*symbol == 256)
            return true;
        const auto length = TakeSpan(in, kLengths[*symbol - 257]);
        const auto distanceSymbol = distances.Decode(in);
        if (!length || !distanceSymbol || *distanceSymbol >= 30)
            return false;
        const auto distance = TakeSpan(in, kDistances[*distanceSymbol]);
        if (!distance || *distance > out.size() || *length > limit - out.size())
            return false;
        // The copy may overlap what it appends, so it goes byte by byte.
        const std::size_t from = out.size() - *distance;
        // With "ab" in out, distance 2 and length 5, the copy reads bytes it has just written and
        // leaves "abababa".
        for (unsigned i = 0; i < *length; ++i)
            out.push_back(out[from + i]);
    }
}

// The code lengths DEFLATE prescribes for blocks that carry none. Symbols 286 and 287 only
// complete the code; DecodeBlock refuses them.
bool FixedCodes(HuffmanCode& literals, HuffmanCode& distances) {
    unsigned char lengths[288];
    for (unsigned i = 0; i < 288; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    unsigned char distanceLengths[30];
    for (unsigned char& length : distanceLengths)
        length = 5;
    return literals.Assign(lengths, 288) && distances.Assign(distanceLengths, 30);
}

// Reads the block's own codes, whose lengths are themselves Huffman coded: first a small code for
// lengths, then with it the lengths of both real codes.
bool DynamicCodes(BitStream& in, HuffmanCode& literals, HuffmanCode& distances) {
    const auto literalCount = in.Take(5);
    const auto distanceCount = in.Take(5);
    const auto lengthCodeCount = in.Take(4);
    if (!literalCount || !distanceCount || !lengthCodeCount)
        return false;
    const unsigned literalTotal = *literalCount + 257;
    const unsigned total = literalTotal + *distanceCount + 1;
    if (literalTotal > 286 || *distanceCount + 1 > 30)
        return false;
    constexpr unsigned char kLengthCodeOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
    unsigned char lengthCodeLengths[19] = {};
    // At most 15 + 4 = 19 lengths follow, so the order table is never overrun; those not sent stay
    // 0.
    for (unsigned i = 0; i < *lengthCodeCount + 4; ++i) {
        const auto length = in.Take(3);
        if (!length)
            return false;
        lengthCodeLengths[kLengthCodeOrder[i]] = static_cast<unsigned char>(*length);
    }
    HuffmanCode lengthCode;
    if (!lengthCode.Assign(lengthCodeLengths, 19))
        return false;
    // Both codes' lengths share one array because a repeat may run from the literal lengths into
    // the distance lengths.
    unsigned char lengths[286 + 30] = {};
    unsigned filled = 0;
    while (filled < total) {
        const auto symbol = lengthCode.Decode(in);
        if (!symbol)
            return false;
        if (*symbol < 16) {
            lengths[filled++] = static_cast<unsigned char>(*symbol);
            continue;
        }
        unsigned char repeated = 0;
        std::optional<unsigned> times;
        // 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 writes 3 to 10
        // zeros and 18 writes 11 to 138.
        if (*symbol == 16) {
            if (filled == 0)
                return false;
            repeated = lengths[filled - 1];
            times = TakeSpan(in, {3, 2});
        } else {
            times = *symbol == 17 ? TakeSpan(in, {3, 3}) : TakeSpan(in, {11, 7});
        }
        if (!times || *times > total - filled)
            return false;
        for (unsigned i = 0; i < *times; ++i)
            lengths[filled++] = repeated;
    }
    if (lengths[256] == 0) // a block must be able to end
        return false;
    // Distance lengths that are all zero pass, so a block of literals alone is accepted; a match
    // in it fails in Decode.
    return literals.Assign(lengths, literalTotal) &&
           distances.Assign(lengths + literalTotal, *distanceCount + 1);
}

} // namespace

std::optional<std::string> InflateRaw(const unsigned char* data, std::size_t size,
                                      std::size_t limit) {
    // Kept across blocks, since a block may begin in the middle of a byte.
    BitStream in(data, size);
    std::string out;
    for (;;) {
        const auto last = in.Take(1);
        const auto kind = in.Take(2);
        if (!last || !kind)
            return std::nullopt;
        if (*kind == 0) {
            in.SkipToByte();
            const auto length = in.Take(16);
            const auto complement = in.Take(16);
            // The length is stored twice, the second time inverted: 5 comes with 0xFFFA.
            if (!length || !complement || (*length ^ 0xFFFFu) != *complement ||
                *length > limit - out.size() || !in.CopyBytes(*length, out))
                return std::nullopt;
        } else if (*kind == 3) {
            return std::nullopt;
        } else {
            HuffmanCode literals, distances;
            const bool codes = *kind == 1 ? FixedCodes(literals, distances)
                                          : DynamicCodes(in, literals, distances);
            if (!codes || !DecodeBlock(in, literals, distances, out, limit))
                return std::nullopt;
        }
        // Whatever follows the last block is ignored.
        if (*last)
            return out;
    }
}
