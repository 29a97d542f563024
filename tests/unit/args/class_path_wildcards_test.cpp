// Class path wildcards: "folder/*" becomes the folder's jars, sorted, without subfolders.
#include "args/class_path_wildcards.h"
#include "args/option_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace {

// A folder tree in memory: folder path (with its trailing separator) -> file names.
FolderFileNames Folders(std::map<std::string, std::vector<std::string>> folders) {
    return [folders](const std::string& folder) -> std::optional<std::vector<std::string>> {
        // The match is on the exact text, separator included, which is why "C:\App\lib\" and
        // "C:\App\lib/" need a key each.
        auto found = folders.find(folder);
        if (found == folders.end())
            return std::nullopt;
        return found->second;
    };
}

struct WildcardCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    PathConventions conventions;
    const char* classPath;
    const char* expanded;
    // A wildcard whose folder can't be listed counts one, as does a jar whose name holds the path
    // list separator ("one:two.jar" on POSIX). Files that are no jars count nothing.
    std::size_t leftOut;
};

class ClassPathWildcards : public testing::TestWithParam<WildcardCase> {};

TEST_P(ClassPathWildcards, Expand) {
    const WildcardCase& c = GetParam();
    // Names are listed out of order to show the sorting. It goes by character code, so "Beta.JAR"
    // comes before "alpha.jar"; the extension matches in either case, but a bare ".jar" is not
    // taken.
    const FolderFileNames folders = Folders({
        {"/app/lib/", {"zeta.jar", "alpha.jar", "Beta.JAR", "notes.txt", "jar", ".jar"}},
        {"C:\\App\\lib\\", {"b.jar", "a.jar"}},
        {"C:\\App\\lib/", {"b.jar", "a.jar"}},
        {"/app/odd/", {"one:two.jar", "ok.jar"}},
        {"/app/empty/", {}},
    });
    const WildcardExpansion expansion =
        ExpandClassPathWildcards(c.classPath, c.conventions, folders);
    EXPECT_EQ(expansion.classPath, c.expanded);
    EXPECT_EQ(expansion.leftOut.size(), c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ClassPathWildcards,
    testing::Values(
        WildcardCase{"sorted_jars_only", kPosixPaths, ":/app/lib/*",
                     ":/app/lib/Beta.JAR:/app/lib/alpha.jar:/app/lib/zeta.jar", 0},
        WildcardCase{"other_entries_kept", kPosixPaths,
                     ":/x.jar:/app/empty/*:/y:", ":/x.jar:/y:", 0},
        WildcardCase{"missing_folder_dropped", kPosixPaths, ":/nowhere/*:/x.jar", ":/x.jar", 1},
        WildcardCase{"current_folder_dropped", kPosixPaths, ":*:/x.jar", ":/x.jar", 1},
        WildcardCase{"separator_in_name", kPosixPaths, "/app/odd/*", "/app/odd/ok.jar", 1},
        WildcardCase{"star_in_a_name_stays", kPosixPaths, "/app/lib*:/app/x*y",
                     "/app/lib*:/app/x*y", 0},
        WildcardCase{"windows", kWindowsPaths, ";C:\\App\\lib\\*;",
                     ";C:\\App\\lib\\a.jar;C:\\App\\lib\\b.jar;", 0},
        WildcardCase{"windows_forward_slash", kWindowsPaths, "C:\\App\\lib/*",
                     "C:\\App\\lib/a.jar;C:\\App\\lib/b.jar", 0},
        WildcardCase{"posix_backslash_is_a_name", kPosixPaths, "/app\\*", "/app\\*", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The option the VM gets: the jars of a real folder, not its subfolders, in name order.
class ClassPathOptionWithWildcard : public testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove_all(folder); }
    OptionList options;
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wendmoor-wildcard-" + std::to_string(getpid()));
};

TEST_F(ClassPathOptionWithWildcard, ListsTheFolderJars) {
    // A folder with a jar's name: a filter that looked at names alone would list it.
    std::filesystem::create_directories(folder / "lib" / "nested.jar");
    for (const char* name : {"c.jar", "a.jar", "b.jar", "readme.txt"})
        std::ofstream(folder / "lib" / name) << "x";
    options.AddClassPath("/cache/app.jar");
    options.AddClassPath((folder / "lib" / "*").c_str());
    EXPECT_TRUE(options.AddClassPathOption());
    // Stops the test here on a wrong count, before the first option is read.
    ASSERT_EQ(options.Count(), 1);
    const std::string lib = (folder / "lib").string();
    EXPECT_STREQ(options[0].optionString, ("-Djava.class.path=/cache/app.jar:" + lib +
                                           "/a.jar:" + lib + "/b.jar:" + lib + "/c.jar")
                                              .c_str());
}

} // namespace
