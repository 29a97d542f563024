// The packer's jar reader: the central directory, entries (stored and deflated), the manifest's
// main section and the choice of the main class.
#include "pack/jar/inflate.h"
#include "pack/jar/jar_archive.h"
#include "pack/jar/jar_manifest.h"
#include "pack/launcher_format.h"
#include "pack/jar/main_class_choice.h"
#include "tests/unit/pack/temporary_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

struct TestEntry {
    std::string name;
    std::string content;
    std::uint16_t method = 0;
    std::string packed; // the stored bytes of a deflated entry
    std::uint16_t flags = 0;
};

const std::string& StoredBytes(const TestEntry& e) {
    return e.method == 0 ? e.content : e.packed;
}

// The fields that the local header and the central directory give alike, from the flags to the
// name's length.
void PutEntryFields(Bytes& zip, const TestEntry& e) {
    Put16(zip, e.flags);
    Put16(zip, e.method);
    Put32(zip, 0); // time and date
    Put32(zip, ZipCrc32(e.content));
    Put32(zip, static_cast<std::uint32_t>(StoredBytes(e).size()));
    Put32(zip, static_cast<std::uint32_t>(e.content.size()));
    Put16(zip, static_cast<std::uint32_t>(e.name.size()));
}

// A zip archive as jar tools write it: local headers and data, the central directory, the end
// record; prefix goes before it all.
Bytes MakeZip(const std::vector<TestEntry>& entries, const std::string& prefix = "") {
    Bytes zip(prefix.begin(), prefix.end());
    std::vector<std::uint32_t> offsets;
    for (const TestEntry& e : entries) {
        offsets.push_back(static_cast<std::uint32_t>(zip.size() - prefix.size()));
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        PutEntryFields(zip, e);
        Put16(zip, 0); // extra
        zip.insert(zip.end(), e.name.begin(), e.name.end());
        zip.insert(zip.end(), StoredBytes(e).begin(), StoredBytes(e).end());
    }
    const std::size_t directory = zip.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TestEntry& e = entries[i];
        Put32(zip, 0x02014b50);
        Put16(zip, 20);
        Put16(zip, 20);
        PutEntryFields(zip, e);
        for (int k = 0; k < 4; ++k)
            Put16(zip, 0); // extra, comment, disk, internal attributes
        Put32(zip, 0);
        Put32(zip, offsets[i]);
        zip.insert(zip.end(), e.name.begin(), e.name.end());
    }
    const std::size_t directorySize = zip.size() - directory;
    Put32(zip, 0x06054b50);
    Put32(zip, 0);
    Put16(zip, static_cast<std::uint32_t>(entries.size()));
    Put16(zip, static_cast<std::uint32_t>(entries.size()));
    Put32(zip, static_cast<std::uint32_t>(directorySize));
    Put32(zip, static_cast<std::uint32_t>(directory - prefix.size()));
    Put16(zip, 0);
    return zip;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

const std::string kManifest = "Manifest-Version: 1.0\r\nMain-Class: com.example.Main\r\n"
                              "Created-By: 17 (Debian)\r\n\r\n";
// kManifest deflated with fixed codes (zlib, raw, Z_FIXED).
const std::string kManifestFixed = FromHex(
    "f34dcccb4c4b2d2ed10d4b2d2acecccfb35230d433e0e5f24dccccd375ce492c2eb65248cecfd54bad48cc2dc8"
    "49d50389f3723917a52696a4a6e83a5502959b2b68b8a4266526e669f272f1720100");

std::string RepeatingText() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i % 7) +
                " of a text that repeats itself, so that codes pay off\n";
    return text;
}
// RepeatingText() deflated with dynamic codes (zlib, raw, level 9).
const std::string kRepeatingDynamic = FromHex(
    "edd13d0a80300c86e1dd537c0770f0ff3e41535a28b6980c7a7b158f9049c8fac233bd39ed8c0e2580a07c2a34"
    "92e2e0caa482a4c239b490f2f5b56c2ca8743d2034f9b5bdc10e063b1aec64b0b3c12e06eb8ffc913ff247fec8"
    "1ff9a3df3cba01");

std::optional<std::string> Inflated(const std::string& packed, std::size_t limit) {
    return InflateRaw(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), limit);
}

} // namespace

TEST(PackInflate, DecodesWholeStreamsAndRefusesDamagedOnesAndOutputBeyondTheLimit) {
    struct Case {
        const char* what;
        std::string packed;
        std::size_t limit;
        std::optional<std::string> inflated; // none: refused
    };
    const Case cases[] = {
        {"fixed codes", kManifestFixed, 1000, kManifest},
        {"dynamic codes", kRepeatingDynamic, 10000, RepeatingText()},
        {"stored block", std::string("\x01\x05\x00\xfa\xff", 5) + "hello", 5, "hello"},
        {"one byte over the limit", kRepeatingDynamic, RepeatingText().size() - 1, std::nullopt},
        {"cut in half", kManifestFixed.substr(0, kManifestFixed.size() / 2), 1000, std::nullopt},
        {"stored block with a bad length check", std::string("\x01\x05\x00\xfa\xfe", 5) + "hello",
         5, std::nullopt},
        {"block type 3", "\x07", 100, std::nullopt},
        {"empty", "", 100, std::nullopt},
        {"fixed block copying from before the start", FromHex("030200"), 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inflated(c.packed, c.limit), c.inflated) << c.what;
}

TEST(PackJar, ListsEntriesAndReadsStoredAndDeflatedOnes) {
    for (const std::string prefix : {"", "#!/bin/sh\nexec java -jar \"$0\"\n"}) {
        const Bytes zip = MakeZip({{"META-INF/MANIFEST.MF", kManifest, 8, kManifestFixed},
                                   {"com/example/Main.class", "\xca\xfe\xba\xbe"},
                                   {"notes.txt", RepeatingText(), 8, kRepeatingDynamic}},
                                  prefix);
        const JarArchive jar(zip);
        ASSERT_EQ(jar.Entries().size(), 3u) << prefix;
        EXPECT_EQ(jar.Read(*jar.Find("com/example/Main.class"), 100), "\xca\xfe\xba\xbe");
        EXPECT_EQ(jar.Read(*jar.Find("notes.txt"), 1 << 20), RepeatingText());
        EXPECT_EQ(ReadJarManifest(jar), kManifest);
    }
}

TEST(PackJar, Crc32IsTheZipOne) {
    EXPECT_EQ(ZipCrc32("123456789"), 0xCBF43926u); // the check value of CRC-32/ISO-HDLC
    EXPECT_EQ(ZipCrc32(""), 0u);
}

TEST(PackJar, FindsTheManifestUnderAnyLetterCase) {
    const Bytes zip = MakeZip({{"meta-inf/manifest.mf", kManifest}});
    EXPECT_EQ(ReadJarManifest(JarArchive(zip)), kManifest);
    EXPECT_EQ(ReadJarManifest(JarArchive(MakeZip({{"a.txt", "x"}}))), std::nullopt);
    // Beside one of the exact name, another letter case does not count, wherever it stands.
    const Bytes both = MakeZip({{"meta-inf/manifest.mf", "Main-Class: other.Main\r\n"},
                                {"META-INF/MANIFEST.MF", kManifest}});
    EXPECT_EQ(ReadJarManifest(JarArchive(both)), kManifest);
}

TEST(PackJar, RefusesWhatIsNoZipArchive) {
    const Bytes good = MakeZip({{"a/B.class", "class bytes"}, {"c.txt", "text"}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes fewer = good;
    fewer[fewer.size() - 12] = 3; // claims three entries
    Bytes outside = good;
    WriteU32(outside, outside.size() - 6, 0x7FFFFFFF); // directory offset beyond the file
    const Case cases[] = {
        {"empty", {}},
        {"text", Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'}},
        {"a local header only", Bytes(good.begin(), good.begin() + 40)},
        {"cut before the end record", Bytes(good.begin(), good.end() - 5)},
        {"more entries claimed than the directory holds", fewer},
        {"directory outside the file", outside},
    };
    for (const Case& c : cases)
        EXPECT_THROW(JarArchive{c.bytes}, PackError) << c.what;
}

// 65535 entries fill the end record's count exactly; writers that switch to zip64 only above it
// (Python's zipfile) write no zip64 records then, and the Java runtime reads the archive as it is.
TEST(PackJar, ReadsAnEndRecordSaturatedWithoutZip64Records) {
    std::vector<TestEntry> entries = {{"META-INF/MANIFEST.MF", kManifest}};
    while (entries.size() < 0xFFFF)
        entries.push_back({"r/" + std::to_string(entries.size()), ""});
    const Bytes zip = MakeZip(entries);
    const JarArchive jar(zip);
    EXPECT_EQ(jar.Entries().size(), 0xFFFFu);
    EXPECT_EQ(ReadJarManifest(jar), kManifest);

    // A saturated directory offset without zip64 records still points outside the file.
    Bytes offset = MakeZip({{"a.txt", "x"}});
    WriteU32(offset, offset.size() - 6, 0xFFFFFFFF);
    EXPECT_THROW(JarArchive{offset}, PackError);
}

TEST(PackJar, RefusesDamagedEntries) {
    Bytes damaged = MakeZip({{"a.txt", "hello"}, {"b.txt", "x", 0, "", 1}});
    damaged[30 + 5] ^= 1; // the stored bytes of a.txt no longer match the CRC
    const Bytes largeZip = MakeZip({{"c.txt", std::string(200, 'c')}});
    const JarArchive jar(damaged), large(largeZip);
    struct Case {
        const JarArchive& archive;
        const char* entry;
        const char* refusal;
    };
    const Case cases[] = {
        {jar, "a.txt", "is damaged"},
        {jar, "b.txt", "is encrypted"},
        {large, "c.txt", "is larger than 100 bytes"},
    };
    for (const Case& c : cases) {
        std::string message = "(read)";
        try {
            c.archive.Read(*c.archive.Find(c.entry), 100);
        } catch (const PackError& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.entry << ": " << message;
    }
}

TEST(PackManifest, ReadsTheMainSectionAsTheJarToolWritesIt) {
    struct Case {
        const char* what;
        std::string manifest;
        std::optional<std::string> mainClass;
    };
    const Case cases[] = {
        {"CR LF", "Manifest-Version: 1.0\r\nMain-Class: a.b.C\r\n\r\n", "a.b.C"},
        {"LF", "Manifest-Version: 1.0\nMain-Class: a.b.C\n", "a.b.C"},
        {"CR", "Manifest-Version: 1.0\rMain-Class: a.b.C\r", "a.b.C"},
        {"no line end at the end", "Main-Class: a.b.C", "a.b.C"},
        {"continuation lines",
         "Main-Class: com.example.a\r\n veryLongPackage\r\n .Main\r\nX: y\r\n",
         "com.example.averyLongPackage.Main"},
        {"continuation with LF", "Main-Class: com.ex\n ample.Main\n", "com.example.Main"},
        {"any letter case of the name", "main-class: a.B\r\n", "a.B"},
        {"blanks around the value", "Main-Class:  a.B \t\r\n", "a.B"},
        {"only in a later section", "Manifest-Version: 1.0\r\n\r\nName: x\r\nMain-Class: a.B\r\n",
         std::nullopt},
        {"no blank after the colon", "Main-Class:a.B\r\n", std::nullopt},
        {"a longer name", "Main-Class-Path: a.B\r\n", std::nullopt},
        {"none", "Manifest-Version: 1.0\r\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainManifestAttribute(c.manifest, "Main-Class"), c.mainClass) << c.what;
}

TEST(PackMainClass, TakesTheManifestsUnlessAskedAndChecksTheJar) {
    const Bytes zip = MakeZip({{"META-INF/MANIFEST.MF", "Main-Class: com.ex.App\r\n"},
                               {"com/ex/App.class", "x"},
                               {"META-INF/versions/21/com/ex/Next.class", "x"}});
    const Bytes bareZip = MakeZip({{"com/ex/App.class", "x"}});
    const JarArchive jar(zip), bare(bareZip);
    struct Case {
        const char* what;
        std::optional<std::string> asked;
        const JarArchive& archive;
        std::string name;
        const char* warning; // a part of the one warning; null: none
    };
    const Case cases[] = {
        {"the manifest's", std::nullopt, jar, "com.ex.App", nullptr},
        {"asked for, held as a version of the jar", "com.ex.Next", jar, "com.ex.Next",
         "differs from the Main-Class com.ex.App"},
        {"the manifest's class in slashed form", "com/ex/App", jar, "com/ex/App",
         "differs from the Main-Class com.ex.App"},
        {"asked for, the same as the manifest's", "com.ex.App", jar, "com.ex.App", nullptr},
        {"asked for, not in a jar without a manifest", "org.other.Main", bare, "org.other.Main",
         "not in app.jar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MainClassChoice choice = ChooseMainClass(c.asked, &c.archive, "app.jar");
        EXPECT_EQ(choice.name, c.name);
        ASSERT_EQ(choice.warnings.size(), c.warning ? 1u : 0u);
        if (c.warning)
            EXPECT_NE(choice.warnings[0].find(c.warning), std::string::npos) << choice.warnings[0];
    }
    EXPECT_THROW(ChooseMainClass(std::nullopt, &bare, "bare.jar"), PackError);
    EXPECT_EQ(ChooseMainClass(std::nullopt, nullptr, "").name, std::nullopt);
}

namespace {

// What the reader makes of an archive: its entries and manifest, or the first refusal.
std::string ReadingOf(const std::function<JarArchive()>& open) {
    try {
        const JarArchive jar = open();
        std::string text;
        for (const JarEntry& entry : jar.Entries())
            text += entry.name + " " + std::to_string(entry.size) + " " +
                    std::to_string(entry.localHeader) + "\n";
        return text + "manifest: " + ReadJarManifest(jar).value_or("(none)");
    } catch (const PackError& error) {
        return std::string("refused: ") + error.what();
    }
}

} // namespace

// A jar left in its file is read where the reader looks (the end records, the directory, the
// manifest): the same entries, manifest and refusals as from the whole jar in memory.
TEST(PackJar, ReadsAJarInItsFileAsInMemory) {
    const Bytes good = MakeZip({{"META-INF/MANIFEST.MF", kManifest, 8, kManifestFixed},
                                {"notes.txt", RepeatingText(), 8, kRepeatingDynamic}},
                               std::string(100000, 'p'));
    std::vector<TestEntry> many = {{"META-INF/MANIFEST.MF", kManifest}};
    while (many.size() < 5000)
        many.push_back({"r/" + std::to_string(many.size()), std::string(many.size() % 50, 'x')});
    Bytes badManifest = MakeZip({{"META-INF/MANIFEST.MF", kManifest}});
    badManifest[30 + 20 + 3] ^= 1;
    Bytes fewer = good;
    fewer[fewer.size() - 12] = 3;
    const Bytes cases[] = {good,
                           MakeZip(many),
                           badManifest,
                           fewer,
                           Bytes(good.begin(), good.end() - 5),
                           Bytes(good.begin(), good.begin() + 40)};
    for (const Bytes& zip : cases) {
        const TemporaryFile file(zip);
        const std::string fromMemory = ReadingOf([&] { return JarArchive(zip); });
        EXPECT_EQ(ReadingOf([&] { return JarArchive(InputFile::Open(file.path)); }), fromMemory);
    }
}
