// .ico files and the application icon group.
#include "pack/pe/icon_resources.h"
#include "pack/launcher_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// An .ico with one 40-byte-header bitmap image per given size byte.
Bytes MakeIco(std::vector<std::uint8_t> widths) {
    Bytes ico(6 + 16 * widths.size(), 0);
    WriteU16(ico, 2, 1);
    WriteU16(ico, 4, static_cast<std::uint16_t>(widths.size()));
    for (std::size_t i = 0; i < widths.size(); ++i) {
        Bytes image(48, static_cast<unsigned char>(i + 1));
        WriteU32(image, 0, 40);
        const std::size_t entry = 6 + 16 * i;
        ico[entry] = widths[i];
        ico[entry + 1] = widths[i];
        WriteU16(ico, entry + 4, 1);
        WriteU16(ico, entry + 6, 32);
        WriteU32(ico, entry + 8, static_cast<std::uint32_t>(image.size()));
        WriteU32(ico, entry + 12, static_cast<std::uint32_t>(ico.size()));
        ico.insert(ico.end(), image.begin(), image.end());
    }
    return ico;
}

Resource Icon(std::uint32_t id, std::uint8_t fill) {
    return {ResourceName::Number(kIconType), ResourceName::Number(id), 1033, Bytes(10, fill)};
}

Resource Group(std::uint32_t id, std::vector<std::uint16_t> members) {
    Bytes group(6 + 14 * members.size(), 0);
    WriteU16(group, 2, 1);
    WriteU16(group, 4, static_cast<std::uint16_t>(members.size()));
    for (std::size_t i = 0; i < members.size(); ++i)
        WriteU16(group, 6 + 14 * i + 12, members[i]);
    return {ResourceName::Number(kIconGroupType), ResourceName::Number(id), 1033, group};
}

const Resource* Find(const ResourceList& list, std::uint32_t type, std::uint32_t id) {
    for (const Resource& r : list)
        if (r.type == ResourceName::Number(type) && r.name == ResourceName::Number(id))
            return &r;
    return nullptr;
}

} // namespace

TEST(PackIcon, FilesThatAreNotIconsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }},
        {"a cursor, not an icon", [](Bytes& b) { WriteU16(b, 2, 2); }},
        {"no images", [](Bytes& b) { WriteU16(b, 4, 0); }},
        {"directory cut short", [](Bytes& b) { b.resize(6 + 16 + 8); }},
        {"image beyond the file", [](Bytes& b) { WriteU32(b, 6 + 8, 0x10000); }},
        {"image offset inside the directory", [](Bytes& b) { WriteU32(b, 6 + 12, 2); }},
        {"image of zero bytes", [](Bytes& b) { WriteU32(b, 6 + 8, 0); }},
        {"image neither bitmap nor PNG", [](Bytes& b) { WriteU32(b, 6 + 2 * 16, 12); }},
        // Each image would be copied anew: 65535 entries on one megabyte would ask for 64 GiB.
        {"images that share their bytes",
         [](Bytes& b) {
             WriteU32(b, 6 + 8, 96);
             WriteU32(b, 6 + 16 + 8, 96);
             WriteU32(b, 6 + 16 + 12, 6 + 2 * 16);
         }},
    };
    ASSERT_NO_THROW(ParseIconFile(MakeIco({32, 16})));
    for (const Case& c : cases) {
        Bytes ico = MakeIco({32, 16});
        c.damage(ico);
        EXPECT_THROW(ParseIconFile(ico), PackError) << c.what;
    }
    Bytes png = MakeIco({0});
    std::memcpy(&png[6 + 16], "\x89PNG\r\n\x1a\n", 8);
    EXPECT_NO_THROW(ParseIconFile(png));
}

TEST(PackIcon, GroupIsReplacedAndItsOldImagesRemoved) {
    // Group 101 shows icons 1 and 2; group 200 shows 2 and 5; icon 9 belongs to no group.
    ResourceList resources = {Icon(1, 0xa1), Icon(2, 0xa2),      Icon(5, 0xa5),
                              Icon(9, 0xa9), Group(101, {1, 2}), Group(200, {2, 5})};
    ReplaceIconGroup(resources, kApplicationIconGroup, ParseIconFile(MakeIco({16, 32, 48})));

    EXPECT_EQ(Find(resources, kIconType, 1) != nullptr, true); // reused for a new image
    ASSERT_NE(Find(resources, kIconType, 2), nullptr);         // still shown by group 200
    EXPECT_EQ(Find(resources, kIconType, 2)->bytes, Bytes(10, 0xa2));
    ASSERT_NE(Find(resources, kIconType, 9), nullptr);
    const Resource* group = Find(resources, kIconGroupType, 101);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->bytes.size(), 6u + 14 * 3);
    EXPECT_EQ(ReadU16(group->bytes, 4, ""), 3);
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < 3; ++i) {
        const std::size_t entry = 6 + 14 * i;
        ids.push_back(ReadU16(group->bytes, entry + 12, ""));
        EXPECT_EQ(group->bytes[entry], std::vector<int>({16, 32, 48})[i]);
        EXPECT_EQ(ReadU32(group->bytes, entry + 8, ""), 48u);
        const Resource* image = Find(resources, kIconType, ids.back());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->bytes[4], i + 1) << "image " << i << " holds the .ico's bytes";
    }
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 3, 4})); // 2, 5 and 9 are taken
    int groups101 = 0;
    for (const Resource& r : resources)
        groups101 +=
            r.type == ResourceName::Number(kIconGroupType) && r.name == ResourceName::Number(101);
    EXPECT_EQ(groups101, 1);
}

TEST(PackIcon, LauncherWithoutIconGainsGroup101) {
    ResourceList resources;
    ReplaceIconGroup(resources, kApplicationIconGroup, ParseIconFile(MakeIco({32})));
    ASSERT_NE(Find(resources, kIconGroupType, 101), nullptr);
    ASSERT_NE(Find(resources, kIconType, 1), nullptr);
    EXPECT_EQ(Find(resources, kIconGroupType, 101)->language, 1033);
}
