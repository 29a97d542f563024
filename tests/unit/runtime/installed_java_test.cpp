// The search for installed runtimes: the installers' registry shapes in both views of the
// registry file, JAVA_HOME, PATH and the system's runtime folder, and which runtime is taken.
#include "runtime/installed_java.h"
#include "runtime/search_log.h"
#include "tests/unit/runtime/machine_root_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds small fake runtimes under a temporary machine root, names them through registry text,
// environment variables and links, and checks which ones the search lists and which one it takes.
// Runtime() creates a home and returns its path, Key() turns that path into a registry section,
// and Registry() makes the sections visible to the search. The places must be set up before
// CandidatePlaces() or Found() runs. Both of these pass the same search log, which the second test
// reads back as text.
class InstalledRuntimes : public MachineRootTest {
  protected:
    void SetUp() override { MachineRootTest::SetUp(); }

    // A runtime home of small files; javaVersion empty: no release file.
    std::string Runtime(const std::string& name, const std::string& javaVersion,
                        const std::string& libraryBytes = "") {
        // An empty libraryBytes still creates the library file, with no content. Such a home
        // counts as a runtime: the tests below expect it to be found, whereas a home lacking the
        // file is passed over.
        const fs::path home = root / "runtimes" / name;
        fs::create_directories(home / "lib");
        std::ofstream(home / "lib" / "libjava.so", std::ios::binary) << libraryBytes;
        fs::create_directories(home / "bin");
        std::ofstream(home / "bin" / "java") << "#!/bin/sh\n";
        // A newly written file has no execute bit, so it is set here to make the script a runnable
        // command on PATH.
        fs::permissions(home / "bin" / "java", fs::perms::owner_all);
        if (!javaVersion.empty())
            std::ofstream(home / "release") << "JAVA_VERSION=\"" << javaVersion << "\"\n";
        return home.string();
    }
    // Gives the candidates as "place -> home" in search order, so one comparison checks order,
    // origin and home together.
    std::vector<std::string> CandidatePlaces() {
        std::vector<std::string> places;
        for (const RuntimeCandidate& candidate : InstalledRuntimeCandidates(searched))
            places.push_back(candidate.place + " -> " + candidate.home);
        return places;
    }
    // Turns "nothing found" into a plain string, so that a failed comparison prints something
    // readable.
    std::string Found(const JavaSearchOptions& options) {
        return FindInstalledJava(options, searched).value_or("(none)");
    }

    // Not cleared between searches within a test, so its line can cover several of them.
    SearchLog searched;
    // Start values that keep the machine's own Java out of the results: JAVA_HOME unset and PATH
    // empty. A test that needs them calls setenv afterwards.
    EnvironmentValue javaHome{"JAVA_HOME", std::nullopt};
    EnvironmentValue path{"PATH", ""};
};

// Writes one section in registry file form. Backslashes are doubled in the quoted value, where a
// backslash is the escape character, but not in the section name: a home of C:\jre is written as
// C:\\jre.
std::string Key(const std::string& path, const std::string& value, const std::string& home) {
    std::string escaped;
    for (char c : home)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "[HKEY_LOCAL_MACHINE\\" + path + "]\n\"" + value + "\"=\"" + escaped + "\"\n\n";
}

TEST_F(InstalledRuntimes, EveryRegistryShapeInBothViewsThenTheEnvironmentThenTheSystemFolder) {
    // Some entries carry a twist: the temurin-jdk path ends in "/", which the expected home lacks,
    // and notzulu-8 must not be listed because its name does not begin with "zulu".
    Registry(Key("SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", Runtime("javasoft-jdk", "21")) +
             Key("SOFTWARE\\JavaSoft\\JRE\\1.8", "JavaHome", Runtime("javasoft-jre", "1.8.0_1")) +
             Key("SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.8.7-hotspot\\hotspot\\MSI", "Path",
                 Runtime("temurin-jdk", "17.0.8") + "/") +
             Key("SOFTWARE\\Eclipse Adoptium\\JRE\\11.0.2-hotspot\\hotspot\\MSI", "Path",
                 Runtime("temurin-jre", "11.0.2")) +
             Key("SOFTWARE\\Microsoft\\JDK\\17.0.9.8-hotspot\\hotspot\\MSI", "Path",
                 Runtime("microsoft", "17.0.9")) +
             Key("SOFTWARE\\Azul Systems\\Zulu\\zulu-21", "InstallationPath",
                 Runtime("zulu", "21.0.1")) +
             Key("SOFTWARE\\Azul Systems\\Zulu\\notzulu-8", "InstallationPath", "/ignored") +
             Key("SOFTWARE\\WOW6432Node\\Eclipse Adoptium\\JDK\\8.0.392-hotspot\\hotspot\\MSI",
                 "Path", Runtime("temurin-32", "1.8.0_392")) +
             // Named twice: kept once, at its first place.
             Key("SOFTWARE\\WOW6432Node\\JavaSoft\\JDK\\21", "JavaHome",
                 (root / "runtimes" / "javasoft-jdk").string()));
    setenv("JAVA_HOME", Runtime("java-home", "22").c_str(), 1);
    // The folder /nowhere has no java and is passed over; on-path is the first that has one and
    // ends the PATH search, so "later" is not expected as a candidate.
    setenv("PATH",
           ("/nowhere:" + Runtime("on-path", "23") + "/bin:" + Runtime("later", "24") + "/bin")
               .c_str(),
           1);
    fs::create_directories(root / "usr" / "lib" / "jvm");
    // Link b leads to the zulu home already found through the registry, so it is dropped as a
    // duplicate although its path differs. Link a leads to a new home and is listed under the
    // link's own path. The plain file .a-file is no runtime folder and must be ignored.
    fs::create_directory_symlink(root / "runtimes" / "zulu", root / "usr" / "lib" / "jvm" / "b");
    fs::create_directory_symlink(Runtime("system", "25"), root / "usr" / "lib" / "jvm" / "a");
    std::ofstream(root / "usr" / "lib" / "jvm" / ".a-file");

    const std::string runtimes = (root / "runtimes").string();
    const std::string jvm = (root / "usr" / "lib" / "jvm").string();
    // Compares the whole list, so an extra, missing or reordered candidate fails.
    EXPECT_EQ(
        CandidatePlaces(),
        (std::vector<std::string>{
            "HKLM\\SOFTWARE\\JavaSoft\\JDK\\21\\JavaHome (64-bit view) -> " + runtimes +
                "/javasoft-jdk",
            "HKLM\\SOFTWARE\\JavaSoft\\JRE\\1.8\\JavaHome (64-bit view) -> " + runtimes +
                "/javasoft-jre",
            "HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.8.7-hotspot\\hotspot\\MSI\\Path (64-bit "
            "view) -> " +
                runtimes + "/temurin-jdk",
            "HKLM\\SOFTWARE\\Eclipse Adoptium\\JRE\\11.0.2-hotspot\\hotspot\\MSI\\Path (64-bit "
            "view) -> " +
                runtimes + "/temurin-jre",
            "HKLM\\SOFTWARE\\Microsoft\\JDK\\17.0.9.8-hotspot\\hotspot\\MSI\\Path (64-bit view) "
            "-> " +
                runtimes + "/microsoft",
            "HKLM\\SOFTWARE\\Azul Systems\\Zulu\\zulu-21\\InstallationPath (64-bit view) -> " +
                runtimes + "/zulu",
            "HKLM\\SOFTWARE\\Eclipse Adoptium\\JDK\\8.0.392-hotspot\\hotspot\\MSI\\Path (32-bit "
            "view) -> " +
                runtimes + "/temurin-32",
            "JAVA_HOME -> " + runtimes + "/java-home",
            "PATH (" + runtimes + "/on-path/bin/java) -> " + runtimes + "/on-path",
            jvm + "/a -> " + jvm + "/a",
        }));

    // Without a range the first runtime found is taken; with one the newest inside it (17.0.9
    // is newer than 17.0.8 found before it).
    EXPECT_EQ(Found({}), runtimes + "/javasoft-jdk");
    JavaSearchOptions ranged;
    ranged.versionRange = JavaVersionRange{8, 17};
    EXPECT_EQ(Found(ranged), runtimes + "/microsoft");
    // The winner was registered in the 32-bit view, yet it is accepted: the view alone does not
    // rule a runtime out.
    ranged.versionRange = JavaVersionRange{8, 8}; // 1.8.0_392 is newer than 1.8.0_1
    EXPECT_EQ(Found(ranged), runtimes + "/temurin-32");
    // Open upwards: 22 from JAVA_HOME and 23 from PATH also fit, but 25 in the system folder is
    // newer.
    ranged.versionRange = JavaVersionRange{22, std::nullopt};
    EXPECT_EQ(Found(ranged), jvm + "/a");
}

TEST_F(InstalledRuntimes, PassesOverTheOtherBitnessAndRuntimesWithoutAVersionWhenARangeIsSet) {
    // The start of a 32-bit ELF file; the byte after "ELF" is the class, 1 for 32-bit. The literal
    // is split because E is a hex digit and would be read as part of the \x7f escape.
    std::string elf32 = "\x7f"
                        "ELF\x01";
    // Pads the 5 bytes to 65, more than the 52 bytes of a 32-bit ELF header.
    elf32 += std::string(60, '\0');
    Registry(Key("SOFTWARE\\JavaSoft\\JDK\\25", "JavaHome", Runtime("thirty-two", "25", elf32)) +
             Key("SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome", Runtime("no-release", "")) +
             Key("SOFTWARE\\JavaSoft\\JDK\\11", "JavaHome", (root / "empty").string()));
    fs::create_directories(root / "empty");

    // Without a range no version is needed, so the home without a release file is taken once the
    // 32-bit one is passed over.
    EXPECT_EQ(Found({}), (root / "runtimes" / "no-release").string());
    JavaSearchOptions ranged;
    ranged.versionRange = JavaVersionRange{11, std::nullopt};
    // With a range an unknown version cannot be shown to fit, so no candidate is left.
    EXPECT_EQ(Found(ranged), "(none)");
    // The log must give a reason for each home passed over and also name the places that offered
    // nothing.
    const std::string searchedLine = searched.Line();
    EXPECT_NE(searchedLine.find("thirty-two (a 32-bit runtime; this launcher is 64-bit: use a "
                                "64-bit Java runtime)"),
              std::string::npos)
        << searchedLine;
    EXPECT_NE(searchedLine.find("no-release (no readable release file)"), std::string::npos)
        << searchedLine;
    EXPECT_NE(searchedLine.find("empty (no lib/libjava.so)"), std::string::npos) << searchedLine;
    EXPECT_NE(searchedLine.find("JAVA_HOME (not set); PATH (no java)"), std::string::npos)
        << searchedLine;
}

} // namespace
