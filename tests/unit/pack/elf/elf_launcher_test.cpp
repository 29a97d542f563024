// The packer's reader and writer of the Linux launcher: the ELF header check and the resource
// catalogue, whose entries it copies out of the file.
#include "formats/appended_catalogue.h"
#include "formats/elf_sections.h"
#include "platform/little_endian.h"
#include "pack/launcher_format.h"
#include "tests/unit/pack/test_images.h"

#include <gtest/gtest.h>

#include <cstring>

using pack_test::RefusalOf;

namespace {

// A bare x86-64 ELF header followed by a catalogue of the given entries.
std::vector<unsigned char> ElfWith(const std::vector<catalogue::NewEntry>& entries) {
    std::vector<unsigned char> file(64, 0);
    std::memcpy(file.data(),
                "\x7f"
                "ELF",
                4);
    file[4] = 2;                         // 64-bit
    file[5] = 1;                         // little-endian
    StoreLittleEndian(&file[16], 2, 2);  // an executable
    StoreLittleEndian(&file[18], 62, 2); // x86-64
    const auto tail = catalogue::BuildCatalogue(file.size(), entries);
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

} // namespace

// Directory entries that all name the same bytes: each would be copied anew, many times the
// file's size for a file of a few megabytes.
TEST(PackElfImage, EntriesSharingTheirBytesAreRefused) {
    constexpr std::size_t kEntries = 8;
    constexpr std::uint32_t kDataSize = 0x1000;
    std::vector<catalogue::NewEntry> entries = {
        {"CLASSES", 1000, 1033, std::vector<unsigned char>(kDataSize, 0x5a)}};
    for (std::uint32_t i = 1; i < kEntries; ++i)
        entries.push_back({"CLASSES", 1000 + i, 1033, {}});
    const std::vector<unsigned char> good = ElfWith(entries);
    ASSERT_EQ(OpenLauncherImage(good)->Resources().size(), kEntries);

    // Every directory entry after the first names the first one's bytes.
    std::vector<unsigned char> shared = good;
    const std::uint64_t directory = ReadLittleEndian(&good[good.size() - 16], 8);
    const std::uint64_t firstOffset = ReadLittleEndian(&good[directory + 2 + 7 + 6], 8);
    for (std::size_t i = 1; i < kEntries; ++i) {
        const std::size_t entry = directory + i * (2 + 7 + 18);
        StoreLittleEndian(&shared[entry + 2 + 7 + 6], firstOffset, 8);
        StoreLittleEndian(&shared[entry + 2 + 7 + 14], kDataSize, 4);
    }
    ASSERT_TRUE(catalogue::ParseCatalogue(shared.data(), shared.size()))
        << "the launcher itself reads such a catalogue (it maps its bytes, it copies none)";
    ASSERT_GT(kEntries * kDataSize, shared.size());
    EXPECT_NE(RefusalOf(shared).find("share their bytes"), std::string::npos)
        << "a catalogue whose entries share their bytes: " << RefusalOf(shared);
}

namespace {

// The bare header with one section after it that the loader does not map (a comment, say):
// [header][comment bytes][name table][section headers].
std::vector<unsigned char> ElfWithComment(const std::string& comment) {
    std::vector<unsigned char> file = ElfWith({});
    file.resize(64); // no catalogue
    const std::uint64_t commentOffset = file.size();
    file.insert(file.end(), comment.begin(), comment.end());
    const std::string names = std::string("\0.comment\0.shstrtab\0", 20);
    const std::uint64_t namesOffset = file.size();
    file.insert(file.end(), names.begin(), names.end());
    const std::uint64_t tableOffset = file.size();
    elf::AppendSectionHeader(file, {});
    elf::SectionHeader section;
    section.name = 1;
    section.type = 1;
    section.offset = commentOffset;
    section.size = comment.size();
    elf::AppendSectionHeader(file, section);
    section.name = 10;
    section.type = 3;
    section.offset = namesOffset;
    section.size = names.size();
    elf::AppendSectionHeader(file, section);
    StoreLittleEndian(&file[40], tableOffset, 8);
    StoreLittleEndian(&file[58], 64, 2);
    StoreLittleEndian(&file[60], 3, 2);
    StoreLittleEndian(&file[62], 2, 2);
    return file;
}

std::string SectionText(const std::vector<unsigned char>& file, std::string_view name) {
    const auto table = elf::ReadSectionTable(file.data(), file.size());
    const elf::SectionHeader* section =
        table ? elf::FindSection(file.data(), *table, name) : nullptr;
    if (!section)
        return "(none)";
    return std::string(file.begin() + section->offset,
                       file.begin() + section->offset + section->size);
}

ResourceList OneText(const char* type, std::uint32_t id, const std::string& text) {
    return {{ResourceName::Text(type), ResourceName::Number(id), 1033,
             std::vector<unsigned char>(text.begin(), text.end())}};
}

} // namespace

// The catalogue becomes a section of its own, which strip keeps; the sections that were there
// keep their names and bytes, and each packing replaces the catalogue instead of adding one.
TEST(PackElfImage, CatalogueIsASectionThatRepackingReplaces) {
    const auto image = ElfWithComment("GCC: (Debian 12.2.0-14) 12.2.0");
    ASSERT_FALSE(OpenLauncherImage(image)->CarriesCatalogue());
    const auto once =
        OpenLauncherImage(image)->Rebuild(OneText("MAIN-CLASS", 3000, "com.example.Main"));
    const auto carried = catalogue::FindCarriedCatalogue(once.data(), once.size());
    ASSERT_EQ(carried.state, catalogue::CatalogueState::kFound);
    EXPECT_TRUE(carried.inSection);
    EXPECT_EQ(SectionText(once, ".comment"), "GCC: (Debian 12.2.0-14) 12.2.0");
    EXPECT_EQ(SectionText(once, catalogue::kCatalogueSectionName).substr(0, 16),
              "com.example.Main");

    const auto reopened = OpenLauncherImage(once);
    ASSERT_EQ(reopened->Resources().size(), 1u);
    EXPECT_EQ(reopened->Resources()[0].type, ResourceName::Text("MAIN-CLASS"));
    const auto twice = reopened->Rebuild(OneText("MAIN-CLASS", 3000, "com.example.Other"));
    const auto table = elf::ReadSectionTable(twice.data(), twice.size());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->sections.size(), 4u) << "null, .comment, .shstrtab and the catalogue";
    EXPECT_EQ(SectionText(twice, catalogue::kCatalogueSectionName).substr(0, 17),
              "com.example.Other");
    EXPECT_LE(twice.size(), once.size() + 16) << "the first catalogue stayed in the file";
}

// A section header table that does not fit the file is reported, not followed.
TEST(PackElfImage, DamagedSectionTableIsRefused) {
    auto image = ElfWithComment("x");
    StoreLittleEndian(&image[60], 200, 2); // more sections than the file holds
    EXPECT_NE(RefusalOf(image).find("section header table is damaged"), std::string::npos)
        << RefusalOf(image);
    image = ElfWithComment("x");
    const std::uint64_t table = ReadLittleEndian(&image[40], 8);
    StoreLittleEndian(&image[table + 64 + 24], image.size(), 8); // .comment past the end
    EXPECT_NE(RefusalOf(image).find("a section lies beyond the end"), std::string::npos)
        << RefusalOf(image);
}
