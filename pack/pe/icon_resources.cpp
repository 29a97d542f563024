#include "pack/pe/icon_resources.h"

#include "pack/launcher_format.h"
#include "pack/resource_copy_budget.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr std::uint32_t kIconDirHeaderSize = 6;
constexpr std::uint32_t kIconFileEntrySize = 16;
constexpr std::uint32_t kGroupEntrySize = 14;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

[[noreturn]] void NotAnIcon(const std::string& why) {
    throw PackError("not an .ico file: " + why);
}

bool IsIconOfGroup(const Resource& r, std::uint32_t type) {
    return r.type.numeric && r.type.id == type && r.name.numeric;
}

// The icon ids a group directory refers to; a damaged directory refers to none.
std::vector<std::uint32_t> GroupMembers(const Bytes& group) {
    std::vector<std::uint32_t> ids;
    if (group.size() < kIconDirHeaderSize)
        return ids;
    const std::uint16_t count = ReadU16(group, 4, "icon group");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = kIconDirHeaderSize + std::uint64_t{kGroupEntrySize} * i;
        if (!FitsIn(entry, kGroupEntrySize, group.size()))
            break;
        ids.push_back(ReadU16(group, entry + 12, "icon group"));
    }
    return ids;
}

} // namespace

std::vector<IconImage> ParseIconFile(const Bytes& ico) {
    if (ico.size() < kIconDirHeaderSize)
        NotAnIcon("it is shorter than an icon directory");
    if (ReadU16(ico, 0, "icon") != 0 || ReadU16(ico, 2, "icon") != 1)
        NotAnIcon("it does not start with an icon directory");
    const std::uint16_t count = ReadU16(ico, 4, "icon");
    if (count == 0)
        NotAnIcon("it holds no image");
    if (!FitsIn(kIconDirHeaderSize, std::uint64_t{kIconFileEntrySize} * count, ico.size()))
        NotAnIcon("its directory is truncated");
    std::vector<IconImage> images;
    ResourceCopyBudget budget(ico.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = kIconDirHeaderSize + std::uint64_t{kIconFileEntrySize} * i;
        IconImage image;
        image.width = ico[entry];
        image.height = ico[entry + 1];
        image.colorCount = ico[entry + 2];
        image.planes = ReadU16(ico, entry + 4, "icon");
        image.bitCount = ReadU16(ico, entry + 6, "icon");
        const std::uint32_t size = ReadU32(ico, entry + 8, "icon");
        const std::uint32_t offset = ReadU32(ico, entry + 12, "icon");
        const std::string which = "image " + std::to_string(i + 1);
        if (size == 0 || !FitsIn(offset, size, ico.size()))
            NotAnIcon(which + " lies beyond the end of the file");
        if (offset < kIconDirHeaderSize + std::uint64_t{kIconFileEntrySize} * count)
            NotAnIcon(which + " overlaps the icon directory");
        if (!budget.Take(size))
            NotAnIcon("its images add up to more than the file holds (they share their bytes)");
        image.data.assign(ico.begin() + offset, ico.begin() + offset + size);
        const bool png = size >= 8 && std::memcmp(image.data.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
        const bool bitmap = size >= kBitmapInfoHeaderSize &&
                            ReadU32(image.data, 0, "icon image") == kBitmapInfoHeaderSize;
        if (!png && !bitmap)
            NotAnIcon(which + " is neither a bitmap nor a PNG image");
        images.push_back(std::move(image));
    }
    return images;
}

void ReplaceIconGroup(ResourceList& resources, std::uint32_t groupId,
                      const std::vector<IconImage>& images) {
    std::uint16_t language = 1033;
    std::set<std::uint32_t> oldMembers;
    for (const Resource& r : resources) {
        if (IsIconOfGroup(r, kIconGroupType) && r.name.id == groupId) {
            language = r.language;
            for (std::uint32_t id : GroupMembers(r.bytes))
                oldMembers.insert(id);
        }
    }
    // Images that another group also shows stay.
    std::set<std::uint32_t> sharedMembers;
    for (const Resource& r : resources)
        if (IsIconOfGroup(r, kIconGroupType) && r.name.id != groupId)
            for (std::uint32_t id : GroupMembers(r.bytes))
                sharedMembers.insert(id);
    std::erase_if(resources, [&](const Resource& r) {
        if (IsIconOfGroup(r, kIconGroupType))
            return r.name.id == groupId;
        return IsIconOfGroup(r, kIconType) && oldMembers.count(r.name.id) &&
               !sharedMembers.count(r.name.id);
    });

    std::set<std::uint32_t> taken;
    for (const Resource& r : resources)
        if (IsIconOfGroup(r, kIconType))
            taken.insert(r.name.id);
    Bytes group(kIconDirHeaderSize + kGroupEntrySize * images.size(), 0);
    WriteU16(group, 2, 1);
    WriteU16(group, 4, static_cast<std::uint16_t>(images.size()));
    std::uint32_t nextId = 1;
    for (std::size_t i = 0; i < images.size(); ++i) {
        while (taken.count(nextId))
            ++nextId;
        if (nextId > 0xffff)
            throw PackError("no free icon id is left");
        const IconImage& image = images[i];
        const std::size_t entry = kIconDirHeaderSize + kGroupEntrySize * i;
        group[entry] = image.width;
        group[entry + 1] = image.height;
        group[entry + 2] = image.colorCount;
        WriteU16(group, entry + 4, image.planes);
        WriteU16(group, entry + 6, image.bitCount);
        WriteU32(group, entry + 8, static_cast<std::uint32_t>(image.data.size()));
        WriteU16(group, entry + 12, static_cast<std::uint16_t>(nextId));
        resources.push_back(
            {ResourceName::Number(kIconType), ResourceName::Number(nextId), language, image.data});
        taken.insert(nextId);
    }
    resources.push_back(
        {ResourceName::Number(kIconGroupType), ResourceName::Number(groupId), language, group});
}
