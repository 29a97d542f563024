// The registry part of the runtime search, against registry files in a machine root of its own.
#include "runtime/bounded_path.h"
#include "runtime/jre_home.h"
#include "tests/unit/runtime/machine_root_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives the registry lookup for single keys and the whole runtime search, checking the value
// found as well as the exact messages. GetJREHome reads CurrentVersion under a key, settles the
// required version through the pointer it is given, and then reads JavaHome from the subkey of
// that version. FindJREPath takes the complete requirement and may fall back on a public runtime.
// Results carry notes even when they succeed, so the helper templates gather notes and the final
// report for comparison. The required version outlives a call, which makes the order of calls
// matter.
constexpr const char* kKey1 = "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment";
constexpr const char* kKey2 = "SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment";

// All a step said, in order: its notes, then its report when it has no value.
template <typename T> std::string Said(const Result<T>& result) {
    std::string text;
    for (const Report& note : result.Notes())
        text += note.text;
    // The report is read only when there is no value; a successful result contributes its notes
    // alone.
    return result ? text : text + result.GetReport().text;
}

// The notes on one channel: what a launch prints to that stream.
template <typename T> std::string NotesOn(const Result<T>& result, ReportChannel channel) {
    std::string text;
    for (const Report& note : result.Notes())
        if (note.channel == channel)
            text += note.text;
    return text;
}

// The lines about registry keys go on standard error, or to the trace for end users; none
// ends the launch.
template <typename T> void ExpectSearchNotices(const Result<T>& result) {
    for (const Report& note : result.Notes())
        EXPECT_EQ(note.channel, ReportChannel::kSearchNotice) << note.text;
    if (!result) {
        // A key that yields nothing must not end the launch, since another key may still give a
        // runtime.
        EXPECT_EQ(result.GetReport().channel, ReportChannel::kSearchNotice);
        EXPECT_FALSE(result.GetReport().endsLaunch);
    }
}

// Holds the requirement that the calls of one test share: a version settled by one call binds the
// next.
class RuntimeSearch : public MachineRootTest {
  protected:
    std::string Required() const { return requirement.requiredJreVersion.value_or("(unset)"); }
    RuntimeRequirement requirement;
};

using GetJreHomeFromRegistry = RuntimeSearch;

TEST_F(GetJreHomeFromRegistry, SettlesTheVersionAcrossKeys) {
    // Key 1 recommends 1.8 but has no such subkey; key 2 recommends 11 and has 1.8 as well.
    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=\"1.8\"\n\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=\"11\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment\\11]\n"
             "\"JavaHome\"=\"/opt/jre11\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment\\1.8]\n"
             "\"JavaHome\"=\"/opt/jre8\"\n");
    // The call fails, yet it leaves 1.8 as the required version, because CurrentVersion was read
    // before the missing subkey was opened.
    const Result<std::string> first =
        GetJREHome(kKey1, &requirement.requiredJreVersion, requirement.searched);
    EXPECT_FALSE(first);
    EXPECT_EQ(Said(first),
              std::string("GetJREHome(): Error opening registry key '") + kKey1 + "\\1.8'\n");
    ExpectSearchNotices(first);
    EXPECT_EQ(Required(), "1.8");

    // The required version is now 1.8, so key 2's own 11 merely produces a note and its 1.8 subkey
    // is read, giving /opt/jre8 instead of /opt/jre11.
    const Result<std::string> home =
        GetJREHome(kKey2, &requirement.requiredJreVersion, requirement.searched);
    EXPECT_EQ(Said(home), std::string("Registry key '") + kKey2 +
                              "\\CurrentVersion' has value '11', but '1.8' is required.\n");
    ExpectSearchNotices(home);
    ASSERT_TRUE(home);
    EXPECT_EQ(*home, "/opt/jre8");
}

TEST_F(GetJreHomeFromRegistry, RefusesWhatIsNotAShortEnoughString) {
    const std::string keySection =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment]\n";
    // The subkey is named 17 because the rows that use it set CurrentVersion to "17".
    const std::string versionSection =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment\\17]\n";
    const std::string currentVersionFailure =
        std::string("Failed reading value of registry key:\n\t") + kKey1 + "\\CurrentVersion\n";
    const std::string javaHomeFailure =
        std::string("Failed reading value of registry key:\n\t") + kKey1 + "\\17\\JavaHome\n";
    // "/x" as REG_EXPAND_SZ in the registry editor's hex form.
    const std::string expandHome = "\"JavaHome\"=hex(2):2f,78,00\n";
    // Each row gives a registry body and the exact messages expected. The sizes in the last two
    // names count the terminating zero: "/" and 1021 letters are 1022 characters, 1023 bytes
    // stored, and are accepted; one letter more makes 1024 bytes and is refused rather than cut
    // short.
    struct Case {
        const char* name;
        std::string body;
        bool found;
        std::string errors;
    } cases[] = {
        {"no key", "", false,
         std::string("GetJREHome(): Error opening registry key '") + kKey1 + "'\n"},
        {"no CurrentVersion", keySection, false, currentVersionFailure},
        {"CurrentVersion as REG_EXPAND_SZ", keySection + "\"CurrentVersion\"=hex(2):31,37,00\n",
         false, currentVersionFailure},
        {"CurrentVersion as dword", keySection + "\"CurrentVersion\"=dword:00000011\n", false,
         currentVersionFailure},
        {"JavaHome as REG_EXPAND_SZ",
         keySection + "\"CurrentVersion\"=\"17\"\n" + versionSection + expandHome, false,
         javaHomeFailure},
        {"JavaHome of 1023 bytes",
         keySection + "\"CurrentVersion\"=\"17\"\n" + versionSection + "\"JavaHome\"=\"/" +
             std::string(1021, 'j') + "\"\n",
         true, ""},
        {"JavaHome of 1024 bytes",
         keySection + "\"CurrentVersion\"=\"17\"\n" + versionSection + "\"JavaHome\"=\"/" +
             std::string(1022, 'j') + "\"\n",
         false, javaHomeFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each row keeps the keys of the previous row from being found.
        MakeFreshRoot();
        Registry(c.body);
        // Also new for each row: a version settled by an earlier row would otherwise be required
        // here.
        std::optional<std::string> required;
        const Result<std::string> home = GetJREHome(kKey1, &required, requirement.searched);
        EXPECT_EQ(home.HasValue(), c.found);
        EXPECT_EQ(Said(home), c.errors);
        ExpectSearchNotices(home);
        // The check of HasValue() above does not stop the test on failure, so the value is tested
        // again before it is dereferenced. The size excludes the terminator: 1023 stored bytes
        // give 1022 characters.
        if (c.found && home)
            EXPECT_EQ(home->size(), 1022u);
    }
}

// Registry strings may be stored without their terminating zero: they are read as the stored
// bytes alone, whatever the buffer held before.
TEST_F(GetJreHomeFromRegistry, StringsStoredWithoutTheirTerminatorEndWithTheirBytes) {
    // The hex(1) form stores a REG_SZ as raw bytes, here with no closing 00. The two bytes of
    // CurrentVersion must read as "17", or the subkey would not be found, and the four of JavaHome
    // as "/opt".
    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=hex(1):31,37\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment\\17]\n"
             "\"JavaHome\"=hex(1):2f,6f,70,74\n");
    const Result<std::string> home =
        GetJREHome(kKey1, &requirement.requiredJreVersion, requirement.searched);
    EXPECT_EQ(Said(home), "");
    ASSERT_TRUE(home);
    EXPECT_EQ(*home, "/opt");
    EXPECT_EQ(Required(), "17");
}

TEST_F(GetJreHomeFromRegistry, RequiredVersionFromTheCommandLineWins) {
    // There is no 1.8 subkey, so the lookup succeeds only by going to the required 1.7. The
    // differing CurrentVersion is reported but does not make it fail.
    Registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=\"1.8\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment\\1.7]\n"
             "\"JavaHome\"=\"/opt/jre7\"\n");
    char required[] = "1.7";
    requirement.requiredJreVersion = required;
    const Result<std::string> home =
        GetJREHome(kKey1, &requirement.requiredJreVersion, requirement.searched);
    EXPECT_EQ(Said(home), std::string("Registry key '") + kKey1 +
                              "\\CurrentVersion' has value '1.8', but '1.7' is required.\n");
    ASSERT_TRUE(home);
    EXPECT_EQ(*home, "/opt/jre7");
}

using PublicJre = RuntimeSearch;

// The system's default runtime stands in for key 3 only when -publicJRE allows that key.
TEST_F(PublicJre, DefaultRuntimeIsTakenOnlyWhenAllowed) {
    const fs::path jdk = root / "usr" / "lib" / "jvm" / "java-21-demo";
    fs::create_directories(jdk);
    std::ofstream(jdk / "release") << "IMPLEMENTOR=\"Demo\"\nJAVA_VERSION=\"21.0.2\"\n";
    // The link target is relative and so resolves inside the jvm folder of the test's root, not on
    // the real machine.
    fs::create_directory_symlink("java-21-demo", root / "usr" / "lib" / "jvm" / "default-java");

    // With no registry file and the public runtime not allowed, the search must fail, and its
    // messages must not even mention the JavaSoft key.
    const Result<FoundRuntime> refused = FindJREPath(&requirement);
    const std::string said = Said(refused);
    EXPECT_EQ(said.find("Using public JRE"), std::string::npos) << said;
    EXPECT_EQ(said.find("JavaSoft"), std::string::npos) << said;
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetReport().text, "Error: could not find java.dll\n");
    EXPECT_EQ(refused.GetReport().exitCode, ExitCode::kNoJavaRuntime);

    // The same requirement is searched again with just the permission changed, so the different
    // outcome comes from that flag.
    requirement.publicJreAllowed = true;
    const Result<FoundRuntime> allowed = FindJREPath(&requirement);
    ASSERT_TRUE(allowed);
    // The notice names the folder behind the default-java link, hence the canonical path.
    EXPECT_EQ(NotesOn(allowed, ReportChannel::kNotice),
              "Using public JRE from " + fs::canonical(jdk).string() + "\n");
    // No version was asked for, so the one in the runtime's release file becomes the required
    // version.
    EXPECT_EQ(Required(), "21.0.2");
}

TEST_F(PublicJre, AlternativesJavaCommandNamesTheRuntime) {
    const fs::path jdk = root / "opt" / "jdk";
    fs::create_directories(jdk / "bin");
    std::ofstream(jdk / "bin" / "java") << "";
    // The line ends in CR LF; the carriage return must not end up in the version, which is
    // compared as "17.0.9" below.
    std::ofstream(jdk / "release") << "JAVA_VERSION=\"17.0.9\"\r\n";
    fs::create_directories(root / "etc" / "alternatives");
    // The link leads to the java command, not to a home: the home is the folder above the bin
    // folder of its target.
    fs::create_symlink(jdk / "bin" / "java", root / "etc" / "alternatives" / "java");
    requirement.publicJreAllowed = true;
    const Result<FoundRuntime> found = FindJREPath(&requirement);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->home, fs::canonical(jdk).string());
    EXPECT_EQ(Required(), "17.0.9");
}

TEST_F(PublicJre, RegisteredPublicKeyHidesTheDefaultRuntime) {
    // A default runtime that could be used, so that its absence from the notice shows the
    // registered key taking precedence.
    const fs::path jdk = root / "usr" / "lib" / "jvm" / "default-java";
    fs::create_directories(jdk);
    std::ofstream(jdk / "release") << "JAVA_VERSION=\"21\"\n";
    Registry("[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=\"1.8\"\n"
             "[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\1.8]\n"
             "\"JavaHome\"=\"/opt/registered\"\n");
    requirement.publicJreAllowed = true;
    const Result<FoundRuntime> found = FindJREPath(&requirement);
    ASSERT_TRUE(found);
    // Compares the complete notice text, so a further line about the default runtime would fail
    // too. The test creates nothing at /opt/registered: the path comes from the registry value.
    EXPECT_EQ(NotesOn(found, ReportChannel::kNotice), "Using public JRE from /opt/registered\n");
}

// The limit is inclusive: 3 + 1 + 3 characters fit a limit of 7, while one more gives no path at
// all instead of a shortened one.
TEST(ComposePath, GivesNoPathLongerThanItsLimit) {
    EXPECT_EQ(ComposePath({"abc", "/", "def"}, 7), "abc/def");
    EXPECT_EQ(ComposePath({"abc", "/", "defg"}, 7), std::nullopt);
    // Without a second argument the limit is kMaxRuntimePathLength. "/jre" has 4 characters, so
    // limit - 4 letters fill it exactly and limit - 3 exceed it by one.
    EXPECT_EQ(ComposePath({std::string(kMaxRuntimePathLength - 4, 'a'), "/jre"}),
              std::string(kMaxRuntimePathLength - 4, 'a') + "/jre");
    EXPECT_EQ(ComposePath({std::string(kMaxRuntimePathLength - 3, 'a'), "/jre"}), std::nullopt);
}

} // namespace
