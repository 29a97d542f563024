// Application icons: the images of an .ico file and the icon group resources that carry them.
#pragma once

#include "pack/byte_view.h"
#include "pack/resource_model.h"

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kIconType = 3;       // one image
inline constexpr std::uint32_t kIconGroupType = 14; // the directory of a group's images
inline constexpr std::uint32_t kApplicationIconGroup = 101;

struct IconImage {
    std::uint8_t width = 0; // 0 stands for 256
    std::uint8_t height = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    Bytes data; // a BITMAPINFOHEADER-based image or a PNG, as stored in the .ico
};

// The images of an .ico file; throws PackError when the bytes are not one.
std::vector<IconImage> ParseIconFile(const Bytes& ico);

// Replaces icon group groupId and the RT_ICON images it used by the given images. The images
// get the lowest icon ids no other group uses; the group keeps its language (1033 when new).
void ReplaceIconGroup(ResourceList& resources, std::uint32_t groupId,
                      const std::vector<IconImage>& images);
