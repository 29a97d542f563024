// Option texts for a VM that reads them in an ANSI code page: exact where the code page holds
// them, short names for paths, a refusal by name for what neither can carry.
#include "bridge/vm_option_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A stand-in for code page 1252: characters up to U+00FF convert to one byte each.
bool ToLatin1(const std::string& utf8, std::string* ansi) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((byte & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            return false;
        }
    }
    *ansi = out;
    return true;
}

// "?" for each character outside it, as the system's conversion without best fit gives.
std::string ToLatin1OrQuestionMarks(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::string latin1;
        out += ToLatin1(utf8.substr(i, length), &latin1) ? latin1 : "?";
        i += length;
    }
    return out;
}

const std::map<std::string, std::string>& ShortNames() {
    static const std::map<std::string, std::string> names = {
        {"C:\\用户\\应用\\bin\\lib\\extra.jar", "C:\\5E7C~1\\BD1A~1\\bin\\lib\\extra.jar"},
        {"C:\\用户\\agent.jar", "C:\\5E7C~1\\agent.jar"},
        {"C:\\用户\\data", "C:\\5E7C~1\\data"},
        {"C:\\Ωμέγα\\odd.jar", "C:\\Ωμέγα\\odd.jar"}, // a "short" name the code page lacks too
    };
    return names;
}

std::string ShortName(const std::string& path) {
    const auto found = ShortNames().find(path);
    return found == ShortNames().end() ? std::string() : found->second;
}

// Every path of the table exists but the one that is missing.
bool Exists(const char* path) {
    return std::string(path).find("missing") == std::string::npos;
}

constexpr AnsiConversions kLatin1{&ToLatin1, &ShortName, &Exists, &ToLatin1OrQuestionMarks};

struct OptionCase {
    const char* name;
    std::string option;
    bool converted;
    std::string expected; // the converted text, or what is refused
    bool refusedIsPath = false;
};

class VmOptionTextTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(VmOptionTextTest, ConvertsExactlyOrByShortNameOrRefusesByName) {
    const OptionCase& c = GetParam();
    const VmOptionText result = ConvertVmOptionText(c.option, ';', kLatin1);
    EXPECT_EQ(result.converted, c.converted);
    EXPECT_EQ(result.converted ? result.text : result.refused, c.expected);
    if (!c.converted)
        EXPECT_EQ(result.refusedIsPath, c.refusedIsPath);
}

INSTANTIATE_TEST_SUITE_P(
    Options, VmOptionTextTest,
    ::testing::Values(
        OptionCase{"ascii", "-Xmx512m", true, "-Xmx512m"},
        OptionCase{"in_the_code_page", "-Dapp.title=Grüße", true,
                   "-Dapp.title=Gr\xFC\xDF"
                   "e"},
        OptionCase{"class_path_entry_by_short_name",
                   "-Djava.class.path=C:\\cache\\app.dat;C:\\用户\\应用\\bin\\lib\\extra.jar", true,
                   "-Djava.class.path=C:\\cache\\app.dat;C:\\5E7C~1\\BD1A~1\\bin\\lib\\extra.jar"},
        OptionCase{"class_path_entry_without_short_name",
                   "-Djava.class.path=C:\\a.jar;C:\\用户\\no-short-name.jar", false,
                   "C:\\用户\\no-short-name.jar", true},
        OptionCase{"class_path_entry_that_is_missing_is_left_out",
                   "-Djava.class.path=C:\\a.jar;C:\\用户\\missing.jar;C:\\b.jar", true,
                   "-Djava.class.path=C:\\a.jar;C:\\b.jar"},
        OptionCase{"short_name_outside_the_code_page_too", "-Djava.class.path=C:\\Ωμέγα\\odd.jar",
                   false, "C:\\Ωμέγα\\odd.jar", true},
        OptionCase{"agent_by_short_name_keeps_its_options", "-javaagent:C:\\用户\\agent.jar=Grüße",
                   true,
                   "-javaagent:C:\\5E7C~1\\agent.jar=Gr\xFC\xDF"
                   "e"},
        OptionCase{"agent_without_short_name", "-javaagent:C:\\用户\\gone.jar", false,
                   "C:\\用户\\gone.jar", true},
        OptionCase{"property_naming_a_folder", "-Dapp.data=C:\\用户\\data", true,
                   "-Dapp.data=C:\\5E7C~1\\data"},
        OptionCase{"property_that_is_no_path", "-Dapp.user=用户", false, "-Dapp.user=用户"},
        OptionCase{"other_option", "-Xlog:file=用户.log", false, "-Xlog:file=用户.log"},
        OptionCase{"command_text_keeps_what_the_code_page_holds",
                   "-Dsun.java.command=app.Main Jürgen 用户 C:\\用户\\data", true,
                   "-Dsun.java.command=app.Main J\xFCrgen ?? C:\\??\\data"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
