// The packer's reader of the Linux launcher: the ELF header check and the appended catalogue,
// whose entries it copies out of the file.
#include "formats/appended_catalogue.h"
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
