// The report when no runtime was found, and which download addresses are offered.
#include "runtime/no_runtime_report.h"

#include <gtest/gtest.h>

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

} // namespace
