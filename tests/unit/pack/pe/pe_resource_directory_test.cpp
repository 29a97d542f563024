// The resource directory builder and reader: what goes in comes out, in the loader's order.
#include "pack/launcher_format.h"
#include "pack/pe/pe_resource_directory.h"
#include "tests/unit/pack/test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace pack_test;

namespace {

ResourceName Str(const char* text) {
    return ResourceName::Text(text);
}
ResourceName Num(std::uint32_t id) {
    return ResourceName::Number(id);
}

std::string Describe(const Resource& r) {
    return r.type.Display() + "/" + r.name.Display() + "/" + std::to_string(r.language) + "/" +
           std::to_string(r.bytes.size()) + "/" + std::to_string(r.codePage);
}

// Resources as comparable text plus their bytes, in directory order.
std::vector<std::pair<std::string, Bytes>> Canonical(ResourceList list) {
    std::sort(list.begin(), list.end(), [](const Resource& a, const Resource& b) {
        if (!(a.type == b.type))
            return ResourceNameLess(a.type, b.type);
        if (!(a.name == b.name))
            return ResourceNameLess(a.name, b.name);
        return a.language < b.language;
    });
    std::vector<std::pair<std::string, Bytes>> out;
    for (const Resource& r : list)
        out.emplace_back(Describe(r), r.bytes);
    return out;
}

// A mix that exercises every branch: string and numeric types and names, several languages,
// empty and odd-sized data, NUL bytes, a code page.
ResourceList Mixed() {
    ResourceList list = {
        TextResource("MAIN-CLASS", 3000, "com.example.Main"),
        TextResource("CLASS-PATH", 4000, " "),
        TextResource("CLASSES", 1000, std::string("PK\3\4\0\0jar", 9)),
        TextResource("VM-OPTIONS", 5000, ""),
        {Num(3), Num(1), 1033, Bytes(744, 0x5a)},
        {Num(14), Num(101), 1033, Bytes{0, 0, 1, 0, 1, 0}},
        {Num(16), Num(1), 1033, Bytes(37, 1)},
        {Num(16), Num(1), 1031, Bytes(3, 2)},
        {Num(24), Num(1), 0, Bytes(5, 3)},
        {Str("MANIFESTO"), Str("LONGER-NAME"), 9, Bytes(1, 4)},
        {Str("MANIFESTO"), Str("LONG"), 9, Bytes(2, 5)},
        {Str("MANIFESTO"), Num(7), 9, Bytes(3, 6)},
    };
    list[4].codePage = 1252;
    return list;
}

} // namespace

TEST(PackPeDirectory, NameOrderIsTheLoaderSearchOrder) {
    struct Case {
        ResourceName a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {Str("ZZZ"), Num(1), true}, // strings before ids
        {Num(1), Str("A"), false},
        {Num(14), Num(101), true}, // ids ascending, as numbers
        {Num(1000), Num(999), false},
        {Str("CLASS"), Str("CLASSES"), true},       // a prefix before its extension
        {Str("CLASSES"), Str("CLASS-PATH"), false}, // '-' (0x2d) sorts before 'E'
        {Str("abc"), Str("ABD"), true},             // letters compare as upper case
        {Str("A_B"), Str("AAB"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceNameLess(c.a, c.b), c.aFirst) << c.a.Display() << " vs " << c.b.Display();
        EXPECT_EQ(ResourceNameLess(c.b, c.a), !c.aFirst)
            << c.b.Display() << " vs " << c.a.Display();
    }
}

TEST(PackPeDirectory, BuiltTablesListNamedEntriesFirstInOrder) {
    const std::uint32_t rva = 0x5000;
    const Bytes dir = BuildResourceDirectory(Mixed(), rva);
    // Root: 5 string types, 4 numeric types.
    ASSERT_EQ(ReadU16(dir, 12, ""), 5);
    ASSERT_EQ(ReadU16(dir, 14, ""), 4);
    std::vector<std::string> names;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 9; ++i) {
        const std::uint32_t field = ReadU32(dir, 16 + 8 * i, "");
        if (field & 0x80000000u) {
            const std::uint32_t at = field & 0x7fffffffu;
            std::string text;
            for (std::uint16_t c = 0; c < ReadU16(dir, at, ""); ++c)
                text.push_back(static_cast<char>(ReadU16(dir, at + 2 + 2 * c, "")));
            names.push_back(text);
        } else {
            ids.push_back(field);
        }
        EXPECT_NE(ReadU32(dir, 20 + 8 * i, "") & 0x80000000u, 0u) << "type entries lead to tables";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CLASS-PATH", "CLASSES", "MAIN-CLASS", "MANIFESTO",
                                               "VM-OPTIONS"}));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{3, 14, 16, 24}));
}

TEST(PackPeDirectory, DataIsEightByteAlignedAndAddressedByRva) {
    const std::uint32_t rva = 0x7000;
    const ResourceList list = {TextResource("A", 1, "x"), TextResource("B", 2, "yyy"),
                               TextResource("C", 3, "zzzzzzzzz")};
    const Bytes dir = BuildResourceDirectory(list, rva);
    // Root 16+3*8, three name tables of one entry, three language tables of one entry.
    const std::uint32_t dataEntries = 40 + 3 * 24 + 3 * 24;
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t dataRva = ReadU32(dir, dataEntries + 16 * i, "");
        const std::uint32_t size = ReadU32(dir, dataEntries + 16 * i + 4, "");
        ASSERT_GE(dataRva, rva);
        EXPECT_EQ((dataRva - rva) % 8, 0u);
        ASSERT_LE(dataRva - rva + size, dir.size());
        EXPECT_EQ(Bytes(dir.begin() + (dataRva - rva), dir.begin() + (dataRva - rva) + size),
                  list[i].bytes);
    }
}

TEST(PackPeDirectory, RefusesTwoResourcesAtOneAddress) {
    const ResourceList list = {TextResource("MAIN-CLASS", 3000, "a"),
                               TextResource("MAIN-CLASS", 3000, "b")};
    EXPECT_THROW(BuildResourceDirectory(list, 0x1000), PackError);
    const ResourceList languages = {TextResource("MAIN-CLASS", 3000, "a", 1033),
                                    TextResource("MAIN-CLASS", 3000, "b", 1031)};
    EXPECT_NO_THROW(BuildResourceDirectory(languages, 0x1000));
}

TEST(PackPeDirectory, RoundTripThroughImagesOfBothBitnessesAndPlacements) {
    const ResourceList original = {TextResource("MAIN-CLASS", 3000, "placeholder"),
                                   {Num(3), Num(1), 1033, Bytes(744, 7)},
                                   {Num(14), Num(101), 1033, Bytes(20, 8)}};
    const ResourceList wanted = Mixed();
    for (bool pe32Plus : {false, true}) {
        for (bool resourcesLast : {false, true}) {
            SCOPED_TRACE(std::string(pe32Plus ? "PE32+" : "PE32") +
                         (resourcesLast ? ", resources last" : ", resources in the middle"));
            const Bytes input = BuildImage(ImageWithResources(original, pe32Plus, resourcesLast));
            const auto image = OpenLauncherImage(input);
            EXPECT_EQ(Canonical(image->Resources()), Canonical(original));
            const Bytes packed = image->Rebuild(wanted);
            const auto reread = OpenLauncherImage(packed);
            EXPECT_EQ(Canonical(reread->Resources()), Canonical(wanted));
            // And once more from the packed image: nothing is duplicated or lost.
            const auto again = OpenLauncherImage(reread->Rebuild(reread->Resources()));
            EXPECT_EQ(Canonical(again->Resources()), Canonical(wanted));
        }
    }
}

TEST(PackPeDirectory, ImageWithoutResourcesGainsASection) {
    TestImage layout;
    layout.sections.push_back({".text", Bytes(0x300, 0x90)});
    const auto image = OpenLauncherImage(BuildImage(layout));
    EXPECT_TRUE(image->Resources().empty());
    const ResourceList wanted = {TextResource("MAIN-CLASS", 3000, "com.example.Main")};
    const auto packed = OpenLauncherImage(image->Rebuild(wanted));
    EXPECT_EQ(Canonical(packed->Resources()), Canonical(wanted));
}
