/*
 * Pins down the rules for class-data archives: which mechanism a Java release gets, which VM
 * options go with it, and how the file names are built and read back. The tests compare returned
 * text and values only and themselves create no file and start no VM. The names that the builders
 * produce have the same shapes that ParseArchiveEntry is asked to recognise, so a change of format
 * has to be made on both sides. The option tests compare whole vectors, which makes the order of
 * the options part of what they fix.
 */
#include "payload/class_data_names.h"
#include "payload/class_data_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One row of the release table. The flag for background jobs makes a difference only from release
// 25 on; below that, the rows expect the same mechanism with and without it.
struct MechanismCase {
    int feature;
    bool backgroundJobs;
    ArchiveMechanism mechanism;
};

class MechanismPerRelease : public testing::TestWithParam<MechanismCase> {};

TEST_P(MechanismPerRelease, IsTheDynamicArchiveFrom13AndTheAotCacheFrom25WithBackgroundJobs) {
    const MechanismCase& c = GetParam();
    EXPECT_EQ(ChooseArchiveMechanism(c.feature, c.backgroundJobs), c.mechanism)
        << "Java " << c.feature << (c.backgroundJobs ? " with" : " without") << " background jobs";
}

// Short names that keep the table readable; the option tests further down use them too.
constexpr ArchiveMechanism kNone = ArchiveMechanism::none;
constexpr ArchiveMechanism kDynamic = ArchiveMechanism::dynamicArchive;
constexpr ArchiveMechanism kAot = ArchiveMechanism::aotCache;

// The rows sit on both sides of each switch: 12 and 13 for the dynamic archive, 24 and 25 for the
// AOT cache. Feature 0 must give no mechanism at all, and 25 without background jobs falls back to
// the dynamic archive, not to none.
INSTANTIATE_TEST_SUITE_P(
    Releases, MechanismPerRelease,
    testing::Values(MechanismCase{0, true, kNone}, MechanismCase{8, true, kNone},
                    MechanismCase{12, true, kNone}, MechanismCase{12, false, kNone},
                    MechanismCase{13, true, kDynamic}, MechanismCase{17, true, kDynamic},
                    MechanismCase{21, true, kDynamic}, MechanismCase{24, true, kDynamic},
                    MechanismCase{25, true, kAot}, MechanismCase{26, true, kAot},
                    // a system that cannot make the cache in the background (Windows, for now)
                    MechanismCase{25, false, kDynamic}, MechanismCase{26, false, kDynamic},
                    MechanismCase{17, false, kDynamic}));

// Both roles get the same log option and differ only in the flag that carries the path:
// SharedArchiveFile opens an existing archive, ArchiveClassesAtExit makes the VM dump one when it
// ends.
TEST(ArchiveVmOptions, UseMapsTheArchiveAndWriteDumpsToTheTemporaryFileBothSilenced) {
    EXPECT_EQ(ArchiveVmOptions(kDynamic, ArchiveRole::use, "/u/a.jsa"),
              (std::vector<std::string>{"-Xlog:cds=off,cds+dynamic=off",
                                        "-XX:SharedArchiveFile=/u/a.jsa"}));
    EXPECT_EQ(ArchiveVmOptions(kDynamic, ArchiveRole::write, "/u/a.~1.tmp"),
              (std::vector<std::string>{"-Xlog:cds=off,cds+dynamic=off",
                                        "-XX:ArchiveClassesAtExit=/u/a.~1.tmp"}));
}

// Recording writes a configuration and not yet a cache, so its path goes to AOTConfiguration and
// not to AOTCache. DisplayVMOutput is a diagnostic flag, which the VM accepts only once diagnostic
// options are unlocked; that is why the unlocking option stands before it.
TEST(ArchiveVmOptions, TheAotCacheIsRecordedQuietlyAndUsedSilenced) {
    EXPECT_EQ(ArchiveVmOptions(kAot, ArchiveRole::use, "/u/a.9.aot"),
              (std::vector<std::string>{"-Xlog:aot=off,cds=off,cds+dynamic=off",
                                        "-XX:AOTCache=/u/a.9.aot"}));
    // The recording VM's "AOTConfiguration recorded" line goes to standard output unless the
    // VM's own output is off.
    EXPECT_EQ(ArchiveVmOptions(kAot, ArchiveRole::record, "/u/a.~1.tmp"),
              (std::vector<std::string>{"-Xlog:aot=off,cds=off,cds+dynamic=off",
                                        "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput",
                                        "-XX:AOTMode=record", "-XX:AOTConfiguration=/u/a.~1.tmp"}));
}

// The first path is the recorded configuration to read, the second the cache to write. Of the six
// options passed in, only -XX:+UseSerialGC survives: -Xmx64m and -Dx=y are dropped, and so are the
// three that name an archive, since a second -XX:AOTCache would compete with the output path.
TEST(AotCacheCreation, TakesTheClassPathAndTheVendorsAdvancedOptionsButNoArchiveOnes) {
    EXPECT_EQ(AotCacheCreationArguments("/u/c.~1.tmp", "/u/c.~2.tmp", "/a.jar:/b.jar",
                                        {"-Xmx64m", "-XX:+UseSerialGC", "-Dx=y",
                                         "-XX:SharedArchiveFile=/v.jsa", "-XX:AOTCache=/v.aot",
                                         "-XX:ArchiveClassesAtExit=/w.jsa"}),
              (std::vector<std::string>{"-Xlog:aot=off,cds=off,cds+dynamic=off", "-XX:+UseSerialGC",
                                        "-XX:AOTMode=create", "-XX:AOTConfiguration=/u/c.~1.tmp",
                                        "-XX:AOTCache=/u/c.~2.tmp", "-cp", "/a.jar:/b.jar"}));
    // An empty class path leaves out -cp as well as its value, so the output option is the last
    // argument.
    EXPECT_EQ(AotCacheCreationArguments("c", "o", "", {}).back(), "-XX:AOTCache=o");
}

TEST(ArchiveNames, TheStemKeepsAVendorsDigestTextInsideOneNamePart) {
    // The stem is base name, digest text and fingerprint, joined by dots.
    EXPECT_EQ(ArchiveStem("App", "0123ABCD", "00ff"), "App.0123ABCD.00ff");
    // Dots are replaced as well as slashes and spaces, because dots separate the parts of the
    // name: "../x y.z" becomes "___x_y_z", one underscore for each of the five characters.
    EXPECT_EQ(ArchiveStem("App", "../x y.z", "00ff"), "App.___x_y_z.00ff");
    // An empty digest text becomes "_", so that the part is never empty; the parser refuses a name
    // such as "App..f0.9.jsa".
    EXPECT_EQ(ArchiveStem("App", "", "00ff"), "App._.00ff");
    // The digest part is cut to 64 characters, here from 100, which bounds the length of the file
    // name.
    EXPECT_EQ(ArchiveStem("App", std::string(100, 'd'), "f"), "App." + std::string(64, 'd') + ".f");
    EXPECT_EQ(ArchiveFileName("App.D.F", 114688), "App.D.F.114688.jsa");
    EXPECT_EQ(AotCacheFileName("App.D.F", 114688), "App.D.F.114688.aot");
    EXPECT_EQ(AotCacheRejectedMarkName("App.D.F"), "App.D.F.rejected");
    EXPECT_EQ(DynamicArchiveFallbackName("App.D.F"), "App.D.F.dynamic");
    // The tilde marks the part that holds the tag of one run; the parser drops that part and still
    // returns the plain stem.
    EXPECT_EQ(TemporaryArchiveName("App.D.F", "12-3-0"), "App.D.F.~12-3-0.tmp");
    EXPECT_EQ(ArchiveLockName("App.D.F"), "App.D.F.lock");
    EXPECT_EQ(MappedArchiveMarkName("App.D.F", "12-3-0"), "App.D.F.~12-3-0.mapped");
}

// An empty kind means that the name must be refused; stem and size are then not compared. Kinds
// that carry no size in their name are expected to report 0.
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
    // A refused name has no entry to look into, and the assertion above has already shown that
    // refusal was expected.
    if (!entry)
        return;
    EXPECT_EQ(entry->kind, *c.kind) << c.fileName;
    EXPECT_EQ(entry->stem, c.stem) << c.fileName;
    EXPECT_EQ(entry->size, c.size) << c.fileName;
}

// The base name matches without regard to case, but the stem keeps the spelling of the file:
// "app.D1.f0.7.jsa" gives "app.D1.f0". Exactly two parts may stand between base name and ending
// parts, so "App.Tool.D1.f0.lock" is not taken for App, while the base name "my.app" may itself
// hold a dot. The size of nineteen nines exceeds the largest 64-bit signed value,
// 9223372036854775807, and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveEntryNames,
    testing::Values(
        EntryCase{"App.D1.f0.114688.jsa", "App", ArchiveEntryKind::archive, "App.D1.f0", 114688},
        EntryCase{"app.D1.f0.7.jsa", "App", ArchiveEntryKind::archive, "app.D1.f0", 7},
        EntryCase{"App.D1.f0.9900032.aot", "App", ArchiveEntryKind::aotCache, "App.D1.f0", 9900032},
        EntryCase{"App.D1.f0.x.aot", "App", std::nullopt},
        EntryCase{"App.D1.f0.dynamic", "App", ArchiveEntryKind::mechanismMark, "App.D1.f0"},
        EntryCase{"App.D1.f0.rejected", "App", ArchiveEntryKind::mechanismMark, "App.D1.f0"},
        EntryCase{"App.D1.f0.other", "App", std::nullopt},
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

// Both sequences join to "abc", so the hashes differ only if each Add also marks where its field
// ends. Without that, moving a character from one field to the next would go unnoticed.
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
    // 64 bits make 16 hex digits, leading zeros included, so the fingerprint part of a name keeps
    // its length.
    EXPECT_EQ(ab.Hex().size(), 16u);
    // FNV-1a's offset basis is what an empty fingerprint shows.
    EXPECT_EQ(Fingerprint().Hex(), "cbf29ce484222325");
}

} // namespace
