// Reading damaged PE images fails with a PackError, never an overrun; rebuilding keeps the
// headers consistent with the new resource section.
#include "pack/launcher_format.h"
#include "pack/pe/pe_headers.h"
#include "tests/unit/pack/test_images.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pack_test;

namespace {

constexpr std::uint32_t kCoff = kLfanew + 4;
constexpr std::uint32_t kOpt = kCoff + 20;
constexpr std::uint32_t kSectionTable = kOpt + 240; // PE32+
constexpr std::uint32_t kRsrcFile = 0x600;          // .text at 0x400, .rsrc at 0x600

// .text, then .rsrc holding one resource MAIN-CLASS/3000/1033 "com.x.Main". The directory:
// root table at 0 (entry 16), type table at 24 (entry 40), language table at 48 (entry 64),
// data entry at 72, the name "MAIN-CLASS" at 88.
Bytes GoodImage() {
    return BuildImage(
        ImageWithResources({TextResource("MAIN-CLASS", 3000, "com.x.Main")}, true, true));
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    WriteU32(b, at, v);
}

} // namespace

TEST(PackPeImage, DamagedImagesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"cut inside the DOS header", [](Bytes& b) { b.resize(0x30); }},
        {"cut inside the file header", [](Bytes& b) { b.resize(kCoff + 10); }},
        {"cut inside the optional header", [](Bytes& b) { b.resize(kOpt + 100); }},
        {"cut inside the section table", [](Bytes& b) { b.resize(kSectionTable + 50); }},
        {"e_lfanew beyond the file", [](Bytes& b) { Put32(b, 0x3c, 0xfffffff0); }},
        {"no PE signature", [](Bytes& b) { b[kLfanew] = 'X'; }},
        {"unknown optional header magic", [](Bytes& b) { WriteU16(b, kOpt, 0x107); }},
        {"optional header too short", [](Bytes& b) { WriteU16(b, kCoff + 16, 64); }},
        {"no sections", [](Bytes& b) { WriteU16(b, kCoff + 2, 0); }},
        {"absurd section count", [](Bytes& b) { WriteU16(b, kCoff + 2, 0xffff); }},
        {"file alignment not a power of two", [](Bytes& b) { Put32(b, kOpt + 36, 0x300); }},
        {"SizeOfHeaders short of the section table", [](Bytes& b) { Put32(b, kOpt + 60, 0x100); }},
        {"too many data directories", [](Bytes& b) { Put32(b, kOpt + 108, 0x1000); }},
        {"section data beyond the file", [](Bytes& b) { b.resize(kRsrcFile + 0x100); }},
        {"section raw pointer beyond the file",
         [](Bytes& b) { Put32(b, kSectionTable + 40 + 20, 0x7ffffe00); }},
        {"sections overlap in memory", [](Bytes& b) { Put32(b, kSectionTable + 40 + 12, 0x1000); }},
        {"resource directory outside every section",
         [](Bytes& b) { Put32(b, kOpt + 112 + 16, 0x90000); }},
        {"a table that leads back to the root (loop)",
         [](Bytes& b) { Put32(b, kRsrcFile + 44, 0x80000000u); }},
        {"a table that leads to itself",
         [](Bytes& b) { Put32(b, kRsrcFile + 44, 0x80000000u | 24); }},
        {"a subdirectory offset beyond the section",
         [](Bytes& b) { Put32(b, kRsrcFile + 20, 0x80000000u | 0x7ffffff0); }},
        {"a table claiming 65535 entries", [](Bytes& b) { WriteU16(b, kRsrcFile + 14, 0xffff); }},
        {"a type entry leading to a data entry", [](Bytes& b) { Put32(b, kRsrcFile + 20, 72); }},
        {"a language entry leading to a table",
         [](Bytes& b) { Put32(b, kRsrcFile + 68, 0x80000000u | 24); }},
        {"a name string beyond the section",
         [](Bytes& b) { Put32(b, kRsrcFile + 16, 0x80000000u | 0xfff0); }},
        {"a name string longer than the section",
         [](Bytes& b) { WriteU16(b, kRsrcFile + 88, 0xffff); }},
        {"named count disagreeing with the entry",
         [](Bytes& b) {
             WriteU16(b, kRsrcFile + 12, 0);
             WriteU16(b, kRsrcFile + 14, 1);
         }},
        {"data beyond every section", [](Bytes& b) { Put32(b, kRsrcFile + 72, 0x50000); }},
        {"data size beyond the section", [](Bytes& b) { Put32(b, kRsrcFile + 76, 0xfffffff0); }},
        {"certificate table beyond the file",
         [](Bytes& b) {
             Put32(b, kOpt + 112 + 32, static_cast<std::uint32_t>(b.size()));
             Put32(b, kOpt + 112 + 36, 0x100);
         }},
    };
    ASSERT_NO_THROW(OpenLauncherImage(GoodImage()));
    for (const Case& c : cases) {
        Bytes bytes = GoodImage();
        c.damage(bytes);
        EXPECT_THROW(OpenLauncherImage(bytes), PackError) << c.what;
    }
}

TEST(PackPeImage, OtherFilesAreNotLaunchers) {
    const Bytes cases[] = {{}, TextBytes("#!/bin/sh\necho hi\n"), TextBytes("MZ"), Bytes(4096, 0)};
    for (const Bytes& bytes : cases)
        EXPECT_THROW(OpenLauncherImage(bytes), PackError) << bytes.size();
}

TEST(PackPeImage, ReplacingTheLastSectionKeepsItsPlaceAndFixesTheHeaders) {
    for (bool pe32Plus : {false, true}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        const Bytes input = BuildImage(
            ImageWithResources({TextResource("MAIN-CLASS", 3000, "old")}, pe32Plus, true));
        const PeHeaders before = ParsePeHeaders(input);
        const Bytes big(0x2345, 0xab);
        const Bytes out = OpenLauncherImage(input)->Rebuild(
            {{ResourceName::Text("CLASSES"), ResourceName::Number(1000), 1033, big}});
        const PeHeaders after = ParsePeHeaders(out);
        ASSERT_EQ(after.sections.size(), before.sections.size());
        const PeSection& rsrc = after.sections.back();
        EXPECT_EQ(rsrc.virtualAddress, before.sections.back().virtualAddress);
        EXPECT_EQ(after.Directory(2).address, rsrc.virtualAddress);
        EXPECT_EQ(after.Directory(2).size, rsrc.virtualSize);
        EXPECT_GT(rsrc.virtualSize, big.size());
        EXPECT_EQ(rsrc.sizeOfRawData % kFileAlignment, 0u);
        EXPECT_EQ(out.size(), rsrc.pointerToRawData + rsrc.sizeOfRawData);
        EXPECT_EQ(ReadU32(out, after.SizeOfImageOffset(), ""),
                  AlignUp(rsrc.virtualAddress + rsrc.virtualSize, kSectionAlignment));
        EXPECT_EQ(ReadU32(out, after.SizeOfInitializedDataOffset(), ""),
                  0x1000 - before.sections.back().sizeOfRawData + rsrc.sizeOfRawData);
        EXPECT_EQ(ReadU32(out, after.CheckSumOffset(), ""),
                  ComputePeChecksum(out, after.CheckSumOffset()));
    }
}

// SizeOfHeaders reaching past the start of the last section's data: rewriting the section in
// place cut the file short of the headers, an image that neither the loader nor the packer reads.
TEST(PackPeImage, HeadersReachingIntoTheResourceDataAreNotCutOff) {
    Bytes input = BuildImage(ImageWithResources(
        {{ResourceName::Text("CLASSES"), ResourceName::Number(1000), 1033, Bytes(0x1000, 1)}}, true,
        true));
    Put32(input, kOpt + 60, 0x1000); // SizeOfHeaders, beyond the .rsrc data at 0x600
    const ResourceList wanted = {TextResource("MAIN-CLASS", 3000, "com.x.Main")};
    const Bytes out = OpenLauncherImage(input)->Rebuild(wanted);
    EXPECT_GE(out.size(), 0x1000u);
    EXPECT_EQ(RefusalOf(out), "");
    EXPECT_EQ(OpenLauncherImage(out)->Resources().size(), 1u);
}

TEST(PackPeImage, ResourcesBeforeOtherSectionsMoveToANewLastSectionOnce) {
    const Bytes input =
        BuildImage(ImageWithResources({TextResource("MAIN-CLASS", 3000, "old")}, true, false));
    const PeHeaders before = ParsePeHeaders(input);
    const ResourceList wanted = {TextResource("MAIN-CLASS", 3000, std::string(0x1800, 'm'))};
    const Bytes once = OpenLauncherImage(input)->Rebuild(wanted);
    const PeHeaders after = ParsePeHeaders(once);
    ASSERT_EQ(after.sections.size(), before.sections.size() + 1);
    const PeSection& added = after.sections.back();
    EXPECT_EQ(std::string(added.name.data(), 5), ".rsrc");
    EXPECT_EQ(std::string(after.sections[1].name.data(), 8), ".oldrsrc");
    EXPECT_EQ(added.virtualAddress, SectionVa(before.sections.size()));
    EXPECT_EQ(added.pointerToRawData % kFileAlignment, 0u);
    EXPECT_EQ(after.Directory(2).address, added.virtualAddress);
    EXPECT_EQ(ReadU32(once, after.SizeOfImageOffset(), ""),
              AlignUp(added.virtualAddress + added.virtualSize, kSectionAlignment));
    // The sections that stayed are byte for byte where they were.
    for (std::size_t i = 0; i < before.sections.size(); ++i) {
        const PeSection& s = before.sections[i];
        EXPECT_TRUE(std::equal(input.begin() + s.pointerToRawData,
                               input.begin() + s.pointerToRawData + s.sizeOfRawData,
                               once.begin() + after.sections[i].pointerToRawData));
    }
    // Packing the packed image again rewrites the added section instead of adding another.
    const Bytes twice = OpenLauncherImage(once)->Rebuild(wanted);
    EXPECT_EQ(ParsePeHeaders(twice).sections.size(), after.sections.size());
}

TEST(PackPeImage, NoRoomForASectionHeaderIsAClearError) {
    TestImage layout = ImageWithResources({TextResource("MAIN-CLASS", 3000, "x")}, true, false);
    // The section table of three headers ends exactly where SizeOfHeaders (and the data) begins.
    layout.sizeOfHeaders = kSectionTable + 3 * 40;
    const auto image = OpenLauncherImage(BuildImage(layout));
    EXPECT_THROW(image->Rebuild(image->Resources()), PackError);
}

TEST(PackPeImage, SymbolTableAfterTheSectionsMovesWithItsPointer) {
    TestImage layout = ImageWithResources({TextResource("MAIN-CLASS", 3000, "x")}, false, false);
    layout.trailer = TextBytes("SYMBOLS-AND-STRINGS");
    layout.trailerIsSymbols = true;
    const auto image = OpenLauncherImage(BuildImage(layout));
    const Bytes out = image->Rebuild({TextResource("CLASSES", 1000, std::string(5000, 'c'))});
    const PeHeaders headers = ParsePeHeaders(out);
    ASSERT_EQ(headers.pointerToSymbolTable + layout.trailer.size(), out.size());
    EXPECT_EQ(Bytes(out.begin() + headers.pointerToSymbolTable, out.end()), layout.trailer);
    EXPECT_EQ(headers.pointerToSymbolTable, headers.EndOfSectionData());
}

TEST(PackPeImage, CertificateTableIsDropped) {
    TestImage layout = ImageWithResources({TextResource("MAIN-CLASS", 3000, "x")}, true, true);
    layout.trailer = Bytes(0x28, 0xee); // a WIN_CERTIFICATE stand-in, 8-byte padded
    Bytes input = BuildImage(layout);
    const std::uint32_t certAt = static_cast<std::uint32_t>(input.size() - layout.trailer.size());
    Put32(input, kOpt + 112 + 32, certAt);
    Put32(input, kOpt + 112 + 36, 0x24);
    testing::internal::CaptureStderr();
    const Bytes out = OpenLauncherImage(input)->Rebuild({TextResource("MAIN-CLASS", 3000, "y")});
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("Authenticode"), std::string::npos) << warning;
    const PeHeaders headers = ParsePeHeaders(out);
    EXPECT_EQ(headers.Directory(4).address, 0u);
    EXPECT_EQ(headers.Directory(4).size, 0u);
    EXPECT_EQ(out.size(), headers.EndOfSectionData());
}

// Language entries whose data entries all name the same bytes: each resource read would be
// another copy of them, many times the file's size for a file of a few megabytes.
TEST(PackPeImage, ResourcesSharingTheirBytesAreRefused) {
    constexpr std::uint32_t kLanguages = 8;
    constexpr std::uint32_t kDataSize = 0x1000;
    ResourceList resources = {
        {ResourceName::Text("CLASSES"), ResourceName::Number(1000), 0, Bytes(kDataSize, 0x5a)}};
    for (std::uint16_t language = 1; language < kLanguages; ++language)
        resources.push_back(
            {ResourceName::Text("CLASSES"), ResourceName::Number(1000), language, {}});
    const Bytes good = BuildImage(ImageWithResources(resources, true, true));
    ASSERT_EQ(OpenLauncherImage(good)->Resources().size(), kLanguages);

    // Root -> type's name table -> language table -> data entries.
    const std::uint32_t nameTable = ReadU32(good, kRsrcFile + 20, "") & 0x7fffffffu;
    const std::uint32_t languageTable = ReadU32(good, kRsrcFile + nameTable + 20, "") & 0x7fffffffu;
    const std::uint32_t first = ReadU32(good, kRsrcFile + languageTable + 20, "");
    Bytes shared = good;
    for (std::uint32_t l = 1; l < kLanguages; ++l) {
        const std::uint32_t entry = ReadU32(good, kRsrcFile + languageTable + 20 + 8 * l, "");
        Put32(shared, kRsrcFile + entry, ReadU32(good, kRsrcFile + first, ""));
        Put32(shared, kRsrcFile + entry + 4, kDataSize);
    }
    ASSERT_GT(std::uint64_t{kLanguages} * kDataSize, shared.size());
    EXPECT_NE(RefusalOf(shared).find("share their bytes"), std::string::npos)
        << "an image whose resources share their bytes: " << RefusalOf(shared);
}

TEST(PackPeImage, TheKindNamesBitnessAndSubsystem) {
    struct Case {
        bool pe32Plus;
        std::uint16_t subsystem;
        const char* kind;
    };
    const Case cases[] = {
        {true, 2, "PE32+ windowed image"}, {true, 3, "PE32+ console image"},
        {false, 2, "PE32 windowed image"}, {false, 3, "PE32 console image"},
        {true, 10, "PE32+ image"}, // an EFI application, say: neither of ours
    };
    for (const Case& c : cases) {
        Bytes bytes = BuildImage(
            ImageWithResources({TextResource("MAIN-CLASS", 3000, "com.x.Main")}, c.pe32Plus, true));
        WriteU16(bytes, kOpt + 68, c.subsystem);
        EXPECT_STREQ(OpenLauncherImage(bytes)->FormatName(), c.kind) << c.subsystem;
    }
}
