// The picture a launcher shows while Java starts: the packer reads it whole before it is stored,
// so that a damaged file is refused at packing time instead of showing nothing on the user's
// screen.
#pragma once

#include "pack/byte_view.h"

#include <cstdint>
#include <string>

// A side longer than this would cover more than any screen the window is centred on.
inline constexpr std::uint32_t kSplashSideLimit = 4096;
// The file itself: a resource the launcher maps whole at every start.
inline constexpr std::size_t kSplashFileLimit = 16u * 1024 * 1024;

struct SplashPicture {
    std::string format; // "PNG" or "BMP"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool transparency = false; // an alpha channel or a transparent colour
};

// Decodes the picture far enough to know it is whole: PNG chunks, CRCs and the zlib stream of
// its image data; BMP headers and pixel sizes. Throws PackError saying what is wrong.
SplashPicture CheckSplashPicture(const Bytes& bytes);

// "PNG 320x200, transparent" for the summary and the listing; "not a picture" for bytes that
// are none (a resource written raw).
std::string DescribeSplashPicture(const Bytes& bytes);
