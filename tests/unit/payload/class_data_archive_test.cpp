#include "payload/class_data_names.h"
#include "payload/class_data_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct MechanismCase {
    int feature;
    ArchiveMechanism mechanism;
};

class MechanismPerRelease : public testing::TestWithParam<MechanismCase> {};

TEST_P(MechanismPerRelease, IsTheDynamicArchiveFromThirteenOn) {
    EXPECT_EQ(ChooseArchiveMechanism(GetParam().feature), GetParam().mechanism)
        << "Java " << GetParam().feature;
}

INSTANTIATE_TEST_SUITE_P(Releases, MechanismPerRelease,
                         testing::Values(MechanismCase{0, ArchiveMechanism::none},
                                         MechanismCase{8, ArchiveMechanism::none},
                                         MechanismCase{11, ArchiveMechanism::none},
                                         MechanismCase{12, ArchiveMechanism::none},
                                         MechanismCase{13, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{17, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{18, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{19, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{21, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{25, ArchiveMechanism::dynamicArchive},
                                         MechanismCase{26, ArchiveMechanism::dynamicArchive}));

TEST(ArchiveVmOptions, UseMapsTheArchiveAndWriteDumpsToTheTemporaryFileBothSilenced) {
    EXPECT_EQ(ArchiveVmOptions(ArchiveRole::use, "/u/a.jsa"),
              (std::vector<std::string>{"-Xlog:cds=off,cds+dynamic=off",
                                        "-XX:SharedArchiveFile=/u/a.jsa"}));
    EXPECT_EQ(ArchiveVmOptions(ArchiveRole::write, "/u/a.~1.tmp"),
              (std::vector<std::string>{"-Xlog:cds=off,cds+dynamic=off",
                                        "-XX:ArchiveClassesAtExit=/u/a.~1.tmp"}));
}

TEST(ArchiveNames, TheStemKeepsAVendorsDigestTextInsideOneNamePart) {
    EXPECT_EQ(ArchiveStem("App", "0123ABCD", "00ff"), "App.0123ABCD.00ff");
    EXPECT_EQ(ArchiveStem("App", "../x y.z", "00ff"), "App.___x_y_z.00ff");
    EXPECT_EQ(ArchiveStem("App", "", "00ff"), "App._.00ff");
    EXPECT_EQ(ArchiveStem("App", std::string(100, 'd'), "f"), "App." + std::string(64, 'd') + ".f");
    EXPECT_EQ(ArchiveFileName("App.D.F", 114688), "App.D.F.114688.jsa");
    EXPECT_EQ(TemporaryArchiveName("App.D.F", "12-3-0"), "App.D.F.~12-3-0.tmp");
    EXPECT_EQ(ArchiveLockName("App.D.F"), "App.D.F.lock");
    EXPECT_EQ(MappedArchiveMarkName("App.D.F", "12-3-0"), "App.D.F.~12-3-0.mapped");
}

struct EntryCase {
    const char* fileName;
    const char* baseName;
    std::optional<ArchiveEntryKind> kind;
    const char* stem = "";
    std::int64_t size = 0;
};

class ArchiveEntryNames : public testing::TestWithParam<EntryCase> {};

TEST_P(ArchiveEntryNames, TakeOnlyThisLaunchersArchivesTemporariesAndLocks) {
    const EntryCase& c = GetParam();
    const std::optional<ArchiveEntry> entry = ParseArchiveEntry(c.fileName, c.baseName);
    ASSERT_EQ(entry.has_value(), c.kind.has_value()) << c.fileName << " for " << c.baseName;
    if (!entry)
        return;
    EXPECT_EQ(entry->kind, *c.kind) << c.fileName;
    EXPECT_EQ(entry->stem, c.stem) << c.fileName;
    EXPECT_EQ(entry->size, c.size) << c.fileName;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveEntryNames,
    testing::Values(
        EntryCase{"App.D1.f0.114688.jsa", "App", ArchiveEntryKind::archive, "App.D1.f0", 114688},
        EntryCase{"app.D1.f0.7.jsa", "App", ArchiveEntryKind::archive, "app.D1.f0", 7},
        EntryCase{"App.D1.f0.~12-3-0.tmp", "App", ArchiveEntryKind::temporary, "App.D1.f0"},
        EntryCase{"App.D1.f0.lock", "App", ArchiveEntryKind::lock, "App.D1.f0"},
        EntryCase{"App.D1.f0.~12-3-0.mapped", "App", ArchiveEntryKind::mappedMark, "App.D1.f0"},
        EntryCase{"my.app.D1.f0.lock", "my.app", ArchiveEntryKind::lock, "my.app.D1.f0"},
        // a launcher whose base name begins with this one's, with or without a dot
        EntryCase{"App.Tool.D1.f0.9.jsa", "App", std::nullopt},
        EntryCase{"App.Tool.D1.f0.lock", "App", std::nullopt},
        EntryCase{"App.Tool.D1.f0.~1.tmp", "App", std::nullopt},
        EntryCase{"AppTool.D1.f0.9.jsa", "App", std::nullopt},
        // the class cache's files, damaged names, unrelated files
        EntryCase{"App.0123ABCD.dat", "App", std::nullopt},
        EntryCase{"App.D1.f0.12x.jsa", "App", std::nullopt},
        EntryCase{"App.D1.f0.jsa", "App", std::nullopt},
        EntryCase{"App.D1.f0.9999999999999999999.jsa", "App", std::nullopt},
        EntryCase{"App.D1.f0.~.tmp", "App", std::nullopt},
        EntryCase{"App..f0.9.jsa", "App", std::nullopt},
        EntryCase{"App.D1.f0.9.jsa", "", std::nullopt}, EntryCase{"App", "App", std::nullopt}));

TEST(ArchiveFingerprint, SeparatesItsFieldsAndIsStable) {
    Fingerprint ab, a;
    ab.Add("ab");
    ab.Add("c");
    a.Add("a");
    a.Add("bc");
    EXPECT_NE(ab.Hex(), a.Hex());
    Fingerprint again;
    again.Add("ab");
    again.Add("c");
    EXPECT_EQ(again.Hex(), ab.Hex());
    EXPECT_EQ(ab.Hex().size(), 16u);
    // FNV-1a's offset basis is what an empty fingerprint shows.
    EXPECT_EQ(Fingerprint().Hex(), "cbf29ce484222325");
}

} // namespace
