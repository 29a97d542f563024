// The report when no runtime was found, and which download addresses are offered.
#include "runtime/no_runtime_report.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct AddressCase {
    const char* address;
    bool offered;
};

class DownloadAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(DownloadAddress, OnlyPlainHttps) {
    EXPECT_EQ(IsHttpsAddress(GetParam().address), GetParam().offered) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Addresses, DownloadAddress,
                         testing::Values(AddressCase{"https://example.com/java", true},
                                         AddressCase{"HTTPS://example.com", true},
                                         AddressCase{"http://example.com", false},
                                         AddressCase{"https://", false},
                                         AddressCase{"https:///etc/passwd", false},
                                         AddressCase{"file:///C:/Windows/system32/calc.exe", false},
                                         AddressCase{"https://example.com/a b", false},
                                         AddressCase{"https://example.com/\"&calc", false},
                                         AddressCase{"https://example.com/\nline", false},
                                         AddressCase{"javascript:alert(1)", false},
                                         AddressCase{"", false}));

TEST(NoRuntimeMessage, LauncherLineSearchedPlacesThenTheVendorsWords) {
    JavaSearchOptions options;
    const std::string searched = "Searched: /app/lib/libjava.so (missing)\n";
    EXPECT_EQ(NoRuntimeMessageText(nullptr, searched, options),
              "Error: could not find Java 2 Runtime Environment ((null)).\n" + searched);

    options.noJavaMessage = "Demo needs Java 17.\nAsk your administrator.";
    options.downloadUrl = "https://example.com/java";
    EXPECT_EQ(NoRuntimeMessageText("17", searched, options),
              "Error: could not find Java 2 Runtime Environment (17).\n" + searched +
                  "Demo needs Java 17.\nAsk your administrator.\n"
                  "Download: https://example.com/java\n");

    options.downloadUrl = "http://example.com/java";
    EXPECT_EQ(NoRuntimeMessageText("17", "", options),
              "Error: could not find Java 2 Runtime Environment (17).\n"
              "Demo needs Java 17.\nAsk your administrator.\n");
}

// ---------------------------------------------------------------------------------------------
// Launchers with launch settings: one report in a user's words.

struct RangeCase {
    std::optional<JavaVersionRange> range;
    const char* words;
};

class RangeWords : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeWords, NameTheJavaNeeded) {
    EXPECT_EQ(JavaRangeWords(GetParam().range), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeWords,
                         testing::Values(RangeCase{std::nullopt, "Java"},
                                         RangeCase{JavaVersionRange{17, std::nullopt},
                                                   "Java 17 or later"},
                                         RangeCase{JavaVersionRange{17, 17}, "Java 17"},
                                         RangeCase{JavaVersionRange{17, 21}, "Java 17 to 21"}));

using Kind = SearchedPlaceKind;

std::vector<SearchedPlace> LinuxSearch() {
    return {
        {Kind::kBesideApplication, "", "", "the runtime beside the application", ""},
        {Kind::kBesideApplication, "/app/lib/libjava.so", "missing", "", ""},
        {Kind::kBesideApplication, "the private runtime /app/jre", "Java 11, outside 17", "",
         "Java 11 (too old)"},
        {Kind::kRegistry, "", "", "the registry", ""},
        {Kind::kRegistry, "HKLM\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment", "no such key",
         "", ""},
        {Kind::kJavaHome, "", "", "JAVA_HOME (not set)", ""},
        {Kind::kJavaHome, "JAVA_HOME", "not set", "", ""},
        {Kind::kPath, "", "", "PATH", ""},
        {Kind::kPath, "PATH", "no java", "", ""},
        {Kind::kSystemRuntimes, "", "", "/usr/lib/jvm", ""},
        {Kind::kSystemRuntimes, "/usr/lib/jvm/jdk21-32",
         "a 32-bit runtime; this launcher is 64-bit", "", "Java 21 (32-bit)"},
    };
}

TEST(EndUserNoRuntime, OurSentenceTheAddressAndTheSearchInWords) {
    JavaSearchOptions options;
    options.versionRange = JavaVersionRange{17, std::nullopt};
    options.downloadUrl = "https://example.com/java";
    const EndUserNoRuntimeReport report =
        EndUserNoRuntimeText("Demo", "64-bit", options, LinuxSearch(), false);
    EXPECT_EQ(report.message,
              "Demo needs Java 17 or later (64-bit), which was not found on this computer.\n"
              "Download: https://example.com/java\n"
              "Searched: the runtime beside the application, JAVA_HOME (not set), PATH and "
              "/usr/lib/jvm; found 2 Java runtimes: Java 11 (too old), Java 21 (32-bit).\n");
    // Without a registry the machine has no registry keys to name.
    EXPECT_EQ(report.details,
              "Every place searched:\n"
              "  /app/lib/libjava.so (missing)\n"
              "  the private runtime /app/jre (Java 11, outside 17)\n"
              "  JAVA_HOME (not set)\n"
              "  PATH (no java)\n"
              "  /usr/lib/jvm/jdk21-32 (a 32-bit runtime; this launcher is 64-bit)\n");
}

TEST(EndUserNoRuntime, TheVendorsTextFirstAndTheSummaryNamesTheJavaNeeded) {
    JavaSearchOptions options;
    options.versionRange = JavaVersionRange{17, 21};
    options.noJavaMessage = "Demo needs a newer Java.\nAsk IT.";
    options.downloadUrl = "http://example.com/java"; // not https: left out
    const EndUserNoRuntimeReport report =
        EndUserNoRuntimeText("Demo", "32-bit", options, LinuxSearch(), true);
    EXPECT_EQ(report.message.substr(0, report.message.find("Searched")),
              "Demo needs a newer Java.\nAsk IT.\n");
    EXPECT_NE(report.message.find("Searched for Java 17 to 21 (32-bit): the runtime beside the "
                                  "application, the registry, JAVA_HOME (not set), PATH and "
                                  "/usr/lib/jvm; found 2"),
              std::string::npos)
        << report.message;
    EXPECT_NE(report.details.find("Corvane Ltd."), std::string::npos) << report.details;
    EXPECT_EQ(report.message.find("(null)"), std::string::npos);
}

TEST(EndUserNoRuntime, ManyRuntimesAreCountedNotAllNamed) {
    std::vector<SearchedPlace> places = {{Kind::kPath, "", "", "PATH", ""}};
    for (int feature = 8; feature < 14; ++feature)
        places.push_back({Kind::kSystemRuntimes, "/jvm/" + std::to_string(feature), "old", "",
                          "Java " + std::to_string(feature) + " (too old)"});
    const EndUserNoRuntimeReport report =
        EndUserNoRuntimeText("Demo", "64-bit", JavaSearchOptions{}, places, false);
    EXPECT_NE(report.message.find("Searched: PATH; found 6 Java runtimes: Java 8 (too old), Java 9 "
                                  "(too old), Java 10 (too old), Java 11 (too old) and 2 more.\n"),
              std::string::npos)
        << report.message;
    EXPECT_EQ(report.message.find("Demo needs Java (64-bit), which was not found"), 0u);
}

} // namespace
