#include "pack/splash/splash_picture.h"

#include "pack/jar/inflate.h"
#include "pack/jar/jar_archive.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>
#include <cstring>
#include <string_view>

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Adler32(std::string_view data) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void RequireSides(std::uint64_t width, std::uint64_t height, const char* format) {
    if (width == 0 || height == 0)
        throw PackError(std::string("is a ") + format + " without pixels (" +
                        std::to_string(width) + "x" + std::to_string(height) + ")");
    if (width > kSplashSideLimit || height > kSplashSideLimit)
        throw PackError(std::string("is a ") + format + " of " + std::to_string(width) + "x" +
                        std::to_string(height) + " pixels, larger than the " +
                        std::to_string(kSplashSideLimit) + " a side that a splash screen takes");
}

// Channels of each PNG colour type, and the bit depths it allows (a bit per depth 1..16).
struct PngColourType {
    unsigned channels;
    unsigned depths;
};

std::optional<PngColourType> PngColour(unsigned type) {
    switch (type) {
    case 0:
        return PngColourType{1, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16};
    case 2:
        return PngColourType{3, 1u << 8 | 1u << 16};
    case 3:
        return PngColourType{1, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8};
    case 4:
        return PngColourType{2, 1u << 8 | 1u << 16};
    case 6:
        return PngColourType{4, 1u << 8 | 1u << 16};
    default:
        return std::nullopt;
    }
}

struct PngHeader {
    std::uint32_t width = 0, height = 0;
    unsigned bitsPerPixel = 0;
    bool interlaced = false;
};

// The rows of the image data, pass by pass for an interlaced picture: (row bytes, row count).
std::vector<std::pair<std::uint64_t, std::uint64_t>> PngRows(const PngHeader& header) {
    const auto rowBytes = [&](std::uint64_t width) {
        return (width * header.bitsPerPixel + 7) / 8;
    };
    if (!header.interlaced)
        return {{rowBytes(header.width), header.height}};
    // Adam7: column start, column step, row start, row step of each of the seven passes.
    constexpr unsigned kPasses[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                        {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> rows;
    for (const auto& pass : kPasses) {
        const std::uint64_t width =
            header.width > pass[0] ? (header.width - pass[0] + pass[1] - 1) / pass[1] : 0;
        const std::uint64_t height =
            header.height > pass[2] ? (header.height - pass[2] + pass[3] - 1) / pass[3] : 0;
        if (width != 0 && height != 0)
            rows.emplace_back(rowBytes(width), height);
    }
    return rows;
}

void CheckPngImageData(const PngHeader& header, const std::string& zlib) {
    if (zlib.size() < 6)
        throw PackError("is a PNG whose image data is too short to hold a zlib stream");
    const auto cmf = static_cast<unsigned char>(zlib[0]);
    const auto flg = static_cast<unsigned char>(zlib[1]);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0)
        throw PackError("is a PNG whose image data is no zlib stream (bad header)");
    std::uint64_t expected = 0;
    const auto rows = PngRows(header);
    for (const auto& [bytes, count] : rows)
        expected += (bytes + 1) * count;
    const auto* data = reinterpret_cast<const unsigned char*>(zlib.data());
    const std::optional<std::string> pixels = InflateRaw(data + 2, zlib.size() - 6, expected);
    if (!pixels || pixels->size() != expected)
        throw PackError("is a PNG whose image data is damaged (its zlib stream does not decode "
                        "to the " +
                        std::to_string(expected) + " bytes its size calls for)");
    if (Adler32(*pixels) != BigEndian32(data + zlib.size() - 4))
        throw PackError("is a PNG whose image data is damaged (its checksum does not match)");
    std::uint64_t at = 0;
    for (const auto& [bytes, count] : rows)
        for (std::uint64_t row = 0; row < count; ++row, at += bytes + 1)
            if (static_cast<unsigned char>((*pixels)[at]) > 4)
                throw PackError("is a PNG whose image data is damaged (a row names filter " +
                                std::to_string(static_cast<unsigned char>((*pixels)[at])) + ")");
}

SplashPicture CheckPng(const Bytes& bytes) {
    SplashPicture picture{"PNG"};
    PngHeader header;
    std::string imageData;
    bool palette = false, sawImageData = false, imageDataEnded = false;
    unsigned colourType = 0;
    std::size_t at = sizeof kPngSignature;
    for (bool first = true;; first = false) {
        if (!FitsIn(at, 8, bytes.size()))
            throw PackError("is a PNG that ends before its IEND chunk");
        const std::uint32_t length = BigEndian32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (!FitsIn(at + 8, std::uint64_t{length} + 4, bytes.size()))
            throw PackError("is a PNG whose chunk " + type + " runs past the end of the file");
        const std::string_view typeAndData(reinterpret_cast<const char*>(&bytes[at + 4]),
                                           std::size_t{length} + 4);
        if (ZipCrc32(typeAndData) != BigEndian32(&bytes[at + 8 + length]))
            throw PackError("is a PNG whose chunk " + type +
                            " is damaged (its CRC does not match)");
        const unsigned char* data = &bytes[at + 8];
        at += std::size_t{length} + 12;
        if (first != (type == "IHDR"))
            throw PackError("is a PNG that does not begin with its IHDR chunk");
        if (type == "IHDR") {
            if (length != 13)
                throw PackError("is a PNG whose IHDR chunk has the wrong size");
            header.width = BigEndian32(data);
            header.height = BigEndian32(data + 4);
            const unsigned depth = data[8];
            colourType = data[9];
            const std::optional<PngColourType> colour = PngColour(colourType);
            if (!colour || depth > 16 || (colour->depths & (1u << depth)) == 0)
                throw PackError("is a PNG of colour type " + std::to_string(colourType) +
                                " and bit depth " + std::to_string(depth) +
                                ", which is no PNG format");
            if (data[10] != 0 || data[11] != 0 || data[12] > 1)
                throw PackError("is a PNG with an unknown compression, filter or interlace method");
            RequireSides(header.width, header.height, "PNG");
            header.bitsPerPixel = colour->channels * depth;
            header.interlaced = data[12] == 1;
            picture.width = header.width;
            picture.height = header.height;
            picture.transparency = colourType == 4 || colourType == 6;
        } else if (type == "PLTE") {
            palette = true;
        } else if (type == "tRNS") {
            picture.transparency = true;
        } else if (type == "IDAT") {
            if (imageDataEnded)
                throw PackError("is a PNG whose IDAT chunks are not consecutive");
            sawImageData = true;
            imageData.append(reinterpret_cast<const char*>(data), length);
        } else if (type == "IEND") {
            break;
        } else if ((type[0] & 0x20) == 0) {
            throw PackError("is a PNG with the critical chunk " + type +
                            ", which no PNG reader knows");
        }
        if (sawImageData && type != "IDAT")
            imageDataEnded = true;
    }
    if (!sawImageData)
        throw PackError("is a PNG without image data (no IDAT chunk)");
    if (colourType == 3 && !palette)
        throw PackError("is a PNG of palette colours without its PLTE chunk");
    CheckPngImageData(header, imageData);
    return picture;
}

SplashPicture CheckBmp(const Bytes& bytes) {
    SplashPicture picture{"BMP"};
    if (bytes.size() < 26)
        throw PackError("is a BMP too short for its headers");
    const std::uint32_t pixelsAt = ReadU32(bytes, 10, "BMP");
    const std::uint32_t headerSize = ReadU32(bytes, 14, "BMP");
    std::int64_t width = 0, height = 0;
    unsigned planes = 0, bitCount = 0;
    std::uint32_t compression = 0, coloursUsed = 0, alphaMask = 0;
    if (headerSize == 12) {
        width = ReadU16(bytes, 18, "BMP");
        height = ReadU16(bytes, 20, "BMP");
        planes = ReadU16(bytes, 22, "BMP");
        bitCount = ReadU16(bytes, 24, "BMP");
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (!FitsIn(14, headerSize, bytes.size()))
            throw PackError("is a BMP that ends inside its header");
        width = static_cast<std::int32_t>(ReadU32(bytes, 18, "BMP"));
        height = static_cast<std::int32_t>(ReadU32(bytes, 22, "BMP"));
        planes = ReadU16(bytes, 26, "BMP");
        bitCount = ReadU16(bytes, 28, "BMP");
        compression = ReadU32(bytes, 30, "BMP");
        coloursUsed = ReadU32(bytes, 46, "BMP");
        if (headerSize >= 56)
            alphaMask = ReadU32(bytes, 66, "BMP");
    } else {
        throw PackError("is a BMP with a header of " + std::to_string(headerSize) +
                        " bytes, which no BMP version has");
    }
    if (width <= 0 || height == 0)
        throw PackError("is a BMP of " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels, which holds no picture");
    RequireSides(width, height < 0 ? -height : height, "BMP");
    if (planes != 1)
        throw PackError("is a BMP of " + std::to_string(planes) + " planes, not 1");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        throw PackError("is a BMP of " + std::to_string(bitCount) +
                        " bits a pixel, which no "
                        "BMP reader takes");
    const bool bitFields = compression == 3 || compression == 6;
    if (!(compression == 0 || (bitFields && (bitCount == 16 || bitCount == 32))))
        throw PackError("is a compressed BMP (compression " + std::to_string(compression) +
                        "): save it uncompressed");
    // Masks after a 40-byte header, then the colour table, all before the pixels.
    std::uint64_t tableAt = 14 + std::uint64_t{headerSize};
    if (headerSize == 40 && bitFields)
        tableAt += compression == 6 ? 16 : 12;
    if (headerSize == 40 && compression == 6 && FitsIn(66, 4, bytes.size()))
        alphaMask = ReadU32(bytes, 66, "BMP");
    if (bitCount <= 8) {
        const std::uint64_t most = 1ull << bitCount;
        if (coloursUsed > most)
            throw PackError("is a BMP whose colour table is larger than its bit count allows");
        const std::uint64_t entries = coloursUsed ? coloursUsed : most;
        tableAt += entries * (headerSize == 12 ? 3 : 4);
    }
    if (pixelsAt < tableAt || !FitsIn(0, tableAt, bytes.size()))
        throw PackError("is a BMP whose pixels begin inside its headers or colour table");
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (!FitsIn(pixelsAt, rowBytes * rows, bytes.size()))
        throw PackError("is a BMP whose pixels run past the end of the file (" +
                        std::to_string(rowBytes * rows) + " bytes from offset " +
                        std::to_string(pixelsAt) + ")");
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(rows);
    picture.transparency = bitCount == 32 && alphaMask != 0;
    return picture;
}

} // namespace

SplashPicture CheckSplashPicture(const Bytes& bytes) {
    if (bytes.size() > kSplashFileLimit)
        throw PackError("is a file of " + std::to_string(bytes.size()) + " bytes, more than the " +
                        std::to_string(kSplashFileLimit) + " a splash picture may hold");
    if (bytes.size() >= sizeof kPngSignature &&
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return CheckPng(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return CheckBmp(bytes);
    throw PackError("is neither a PNG nor a BMP picture");
}

std::string DescribeSplashPicture(const Bytes& bytes) {
    try {
        const SplashPicture picture = CheckSplashPicture(bytes);
        return picture.format + " " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + (picture.transparency ? ", transparent" : "");
    } catch (const PackError&) {
        return "not a picture the launcher can show";
    }
}
