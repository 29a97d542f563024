// The exit codes and the README's table that documents them name the same codes.
#include "core/exit_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The numeric codes of the rows of the README's "Exit codes" table ("| 2 | ... |").
std::set<int> DocumentedCodes() {
    std::ifstream readme(std::string(WENDMOOR_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string whole = text.str();
    const std::size_t section = whole.find("## Exit codes");
    const std::size_t end = whole.find("\n## ", section + 1);
    std::istringstream lines(whole.substr(section, end - section));
    std::set<int> codes;
    const std::regex row(R"(^\| (\d+) \|)");
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, row))
            codes.insert(std::stoi(match[1]));
    return codes;
}

TEST(ExitCodes, AreTheCodesOfTheReadmesTable) {
    std::set<int> defined;
    for (ExitCode code : kExitCodes)
        defined.insert(StatusOf(code));
    EXPECT_EQ(defined, DocumentedCodes());
}

} // namespace
