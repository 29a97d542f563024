#include "formats/appended_catalogue.h"

#include <gtest/gtest.h>

using namespace catalogue;

namespace {

std::vector<unsigned char> ImageWith(const std::vector<NewEntry>& entries) {
    std::vector<unsigned char> file(100, 0xAB);
    auto tail = BuildCatalogue(file.size(), entries);
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

} // namespace

TEST(AppendedCatalogue, RoundTripKeepsTypesIdsAndBytes) {
    std::vector<NewEntry> entries = {{"MAIN-CLASS", 3000, 1033, {'a', 0, 'b'}},
                                     {"CLASSES", 1000, 1033, {}}};
    auto file = ImageWith(entries);
    auto view = ParseCatalogue(file.data(), file.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->imageEnd, 100u);
    ASSERT_EQ(view->entries.size(), 2u);
    EXPECT_EQ(view->entries[0].type, "MAIN-CLASS");
    EXPECT_EQ(view->entries[0].id, 3000u);
    EXPECT_EQ(view->entries[0].size, 3u);
    EXPECT_EQ(file[view->entries[0].offset + 2], 'b');
    EXPECT_EQ(view->entries[1].size, 0u);
}

TEST(AppendedCatalogue, FileWithoutTrailerIsAPlainImage) {
    std::vector<unsigned char> file(64, 1);
    auto view = ParseCatalogue(file.data(), file.size());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->imageEnd, 64u);
    EXPECT_TRUE(view->entries.empty());
}

TEST(AppendedCatalogue, DamagedTrailersAreRefused) {
    auto good = ImageWith({{"CLASS-PATH", 4000, 1033, {' '}}});
    const std::size_t trailer = good.size() - kTrailerSize;
    struct Damage {
        const char* what;
        std::size_t offset;
        unsigned char value;
    };
    const Damage cases[] = {
        {"region start beyond directory", trailer + 15, 0x7F},
        {"directory size too large", trailer + 27, 0x10},
        {"entry count too large", trailer + 31, 0x01},
        {"entry offset before the region", trailer - 12, 0x00},
        {"entry size beyond the directory", trailer - 2, 0x7F},
    };
    for (const Damage& damage : cases) {
        auto file = good;
        file[damage.offset] = damage.value;
        EXPECT_FALSE(ParseCatalogue(file.data(), file.size())) << damage.what;
    }
}

TEST(AppendedCatalogue, NumericNames) {
    EXPECT_EQ(ParseNumericName("#3000"), 3000u);
    EXPECT_EQ(ParseNumericName("#0"), 0u);
    EXPECT_FALSE(ParseNumericName("3000"));
    EXPECT_FALSE(ParseNumericName("#"));
    EXPECT_FALSE(ParseNumericName("#12a"));
    EXPECT_FALSE(ParseNumericName("#4294967296"));
    EXPECT_FALSE(ParseNumericName(nullptr));
}

TEST(AppendedCatalogue, TailOfTheFileReadsLikeTheWholeFile) {
    auto file = ImageWith({{"CLASSES", 1000, 1033, {1, 2, 3}}, {"MAIN-CLASS", 3000, 1033, {'m'}}});
    auto whole = ParseCatalogue(file.data(), file.size());
    ASSERT_TRUE(whole);
    for (std::uint64_t tailOffset : {0u, 64u, 100u}) {
        auto tail = ParseCatalogueTail(file.data() + tailOffset, tailOffset, file.size());
        ASSERT_TRUE(tail) << tailOffset;
        EXPECT_EQ(tail->imageEnd, whole->imageEnd);
        ASSERT_EQ(tail->entries.size(), 2u);
        EXPECT_EQ(tail->entries[1].offset, whole->entries[1].offset);
    }
    // A tail that begins inside the catalogue region cannot show it.
    EXPECT_FALSE(ParseCatalogueTail(file.data() + 101, 101, file.size()));
    EXPECT_EQ(CatalogueRegionStart(file.data() + file.size() - kTrailerSize), 100u);
    EXPECT_FALSE(CatalogueRegionStart(file.data()));
}
