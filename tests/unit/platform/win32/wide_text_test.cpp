// The Windows backend's text and path forms, run under Wine from CTest.
#include "platform/system_error.h"
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrowed(const std::wstring& wide) {
    return platform::Narrow(wide);
}

} // namespace

TEST(WideTextTest, Utf8AndUtf16RoundTripEveryPlane) {
    const struct {
        const char* utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"C:\\Apps\\\xE8\xA1\xA8", L"C:\\Apps\\\x8868"},                 // a CJK character
        {"\xF0\x9F\x98\x80 smile", std::wstring(L"\xD83D\xDE00 smile")}, // a surrogate pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(platform::Wide(c.utf8), c.utf16);
        EXPECT_EQ(Narrowed(c.utf16), c.utf8);
    }
    EXPECT_EQ(platform::Wide(static_cast<const char*>(nullptr)), L"");
}

// Paths of 260 units and more take the "\\?\" form, which the file calls take beyond MAX_PATH;
// shorter ones and ones already in that form stay as they are.
TEST(WideTextTest, FileCallPathsTakeTheLongFormFrom260Units) {
    const std::string folder(250, 'a');
    const std::string shortPath = "C:\\" + std::string(200, 'b');
    EXPECT_EQ(platform::FileCallPath(shortPath.c_str()), platform::Wide(shortPath));

    const std::string drivePath = "C:\\" + folder + "\\" + std::string(20, 'c');
    EXPECT_EQ(platform::FileCallPath(drivePath.c_str()), L"\\\\?\\" + platform::Wide(drivePath));

    const std::string networkPath = "\\\\server\\share\\" + folder + "\\file";
    EXPECT_EQ(platform::FileCallPath(networkPath.c_str()),
              L"\\\\?\\UNC\\" + platform::Wide(networkPath.substr(2)));

    const std::string already = "\\\\?\\C:\\" + folder + "\\" + std::string(20, 'd');
    EXPECT_EQ(platform::FileCallPath(already.c_str()), platform::Wide(already));

    // The long form takes no "/" and no "." steps: they are resolved first.
    const std::string slashed = "C:/" + folder + "/./" + std::string(20, 'e');
    EXPECT_EQ(platform::FileCallPath(slashed.c_str()),
              L"\\\\?\\C:\\" + platform::Wide(folder) + L"\\" + std::wstring(20, L'e'));
}

// The system's own text is kept as it stands, line end included.
TEST(SystemErrorTest, TheSystemNamesItsErrorsAndHasNoTextForUnknownOnes) {
    constexpr std::uint32_t kFileNotFound = 2;
    const std::string text = platform::SystemErrorText(kFileNotFound);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(platform::SystemErrorText(0xDEADBEEFu), "");
}
