// Sorting words into launcher switches, VM options, class path entries and leftover words.
#include "args/command_line.h"
#include "args/option_list.h"
#include "core/path_conventions.h"
#include "tests/unit/args/fresh_launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kPlatformPathList = kPlatformPaths.pathListSeparator;

class ParseArgumentsTest : public FreshLaunch {
  protected:
    // Runs the parser over a copy of the words; keeps the texts alive for the test.
    // What it said goes to printed (the notices) and failure (the report, if any).
    bool Parse(const std::vector<std::string>& input) {
        texts = input;
        pointers.clear();
        for (std::string& text : texts)
            pointers.push_back(text.data());
        count = static_cast<int>(pointers.size());
        words = pointers.data();
        const Status parsed = ParseArguments(&count, &words, &switches, &options);
        printed.clear();
        for (const Report& notice : parsed.Notes()) {
            EXPECT_EQ(notice.channel, ReportChannel::kNotice) << notice.text;
            printed += notice.text;
        }
        failure = parsed ? std::nullopt : std::optional<Report>(parsed.GetReport());
        return parsed.HasValue();
    }

    std::vector<std::string> Options() const {
        std::vector<std::string> result;
        for (int i = 0; i < options.Count(); ++i)
            result.emplace_back(options[i].optionString);
        return result;
    }

    std::vector<std::string> Leftovers() const { return {words, words + count}; }

    std::string ClassPath() const { return options.ClassPath(); }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int count = 0;
    char** words = nullptr;
    std::string printed;
    std::optional<Report> failure;
};

TEST_F(ParseArgumentsTest, ExampleCommandLineKeepsApplicationWordsAndOrderOfOptions) {
    ASSERT_TRUE(Parse({"app.exe", "-Xmx1g", "-Dx=1", "in.txt", "-verbose"}));
    EXPECT_EQ(printed, "Option not recognized, is it an argument?(app.exe)\n"
                       "Option not recognized, is it an argument?(in.txt)\n");
    EXPECT_EQ(Options(), (std::vector<std::string>{"-Xmx1g", "-Dx=1", "-verbose"}));
    EXPECT_EQ(Leftovers(), (std::vector<std::string>{"app.exe", "in.txt"}));
    // The leftovers are the caller's texts, not copies.
    EXPECT_EQ(words[1], pointers[3]);
}

struct WordCase {
    const char* word;
    const char* option; // null: a leftover word
};

class SingleWordTest : public ParseArgumentsTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(SingleWordTest, BecomesItsOptionOrStaysLeftOver) {
    const WordCase& c = GetParam();
    ASSERT_TRUE(Parse({c.word}));
    if (c.option) {
        EXPECT_EQ(Options(), std::vector<std::string>{c.option});
        EXPECT_TRUE(Leftovers().empty());
        EXPECT_EQ(printed, "");
    } else {
        EXPECT_TRUE(Options().empty());
        EXPECT_EQ(Leftovers(), std::vector<std::string>{c.word});
        EXPECT_EQ(printed,
                  "Option not recognized, is it an argument?(" + std::string(c.word) + ")\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, SingleWordTest,
    ::testing::Values(
        // Translated switches give the launcher's spelling.
        WordCase{"-verbosegc", "-verbose:gc"}, WordCase{"-verbose:gc", "-verbose:gc"},
        WordCase{"-t", "-Xt"}, WordCase{"-tm", "-Xtm"}, WordCase{"-debug", "-Xdebug"},
        WordCase{"-noclassgc", "-Xnoclassgc"}, WordCase{"-verify", "-Xverify:all"},
        WordCase{"-verifyremote", "-Xverify:remote"}, WordCase{"-noverify", "-Xverify:none"},
        WordCase{"-Xverify:none", "-Xverify:none"},
        // "-D" words and known prefixes pass unchanged, "-D" alone too.
        WordCase{"-D", "-D"}, WordCase{"-Dapp.home=C:\\x", "-Dapp.home=C:\\x"},
        WordCase{"-Xdebugger", "-Xdebugger"}, WordCase{"-Xss2m", "-Xss2m"},
        WordCase{"-Xrunjdwp:transport=dt_socket", "-Xrunjdwp:transport=dt_socket"},
        WordCase{"-Xbootclasspath/a:x.jar", "-Xbootclasspath/a:x.jar"},
        WordCase{"-Xcheck:jni", "-Xcheck:jni"},
        // Matching is case-sensitive; -XX and unknown -X words are no VM options here.
        WordCase{"-CP", nullptr}, WordCase{"-Verbose", nullptr}, WordCase{"-d", nullptr},
        WordCase{"-XX:+UseG1GC", nullptr}, WordCase{"-Xbootclasspath", nullptr},
        WordCase{"-Xcheck:jn", nullptr}, WordCase{"", nullptr},
        // An application's own word that only differs in case from a VM option goes to main.
        WordCase{"-xmx512m", nullptr}, WordCase{"-XMX512M", nullptr}, WordCase{"-xss1m", nullptr},
        WordCase{"-xrs", nullptr}, WordCase{"-xcheck:jni", nullptr},
        WordCase{"-PUBLICJRE", nullptr}, WordCase{"-Crypt", nullptr},
        WordCase{"-NOVERIFY", nullptr}));

TEST_F(ParseArgumentsTest, ValueAfterClassPathSwitchIsTakenWhateverItLooksLike) {
    ASSERT_TRUE(Parse({"-cp", "-dpi", "-classpath", "b.jar"}));
    EXPECT_FALSE(switches.dpiAware);
    EXPECT_EQ(ClassPath(),
              std::string(1, kPlatformPathList) + "-dpi" + kPlatformPathList + "b.jar");
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(Options().empty());
}

TEST_F(ParseArgumentsTest, LauncherSwitchesSetTheirFieldsAndLaterJreWins) {
    ASSERT_TRUE(Parse({"-jre", "1.8", "-publicJRE", "-crypt", "-dpi", "-jreversion", "9"}));
    EXPECT_EQ(switches.requiredJreVersion, "9");
    EXPECT_TRUE(switches.publicJreAllowed);
    EXPECT_TRUE(switches.agentMode);
    EXPECT_TRUE(switches.dpiAware);
    EXPECT_TRUE(Leftovers().empty());
}

struct MissingValueCase {
    const char* last;
    const char* message;
};

class MissingValueTest : public ParseArgumentsTest,
                         public ::testing::WithParamInterface<MissingValueCase> {};

TEST_P(MissingValueTest, FailsAndLeavesTheListButKeepsWhatWasAdded) {
    const bool parsed = Parse({"a.exe", "-Xmx1g", "-cp", "x.jar", GetParam().last});
    EXPECT_FALSE(parsed);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, GetParam().message);
    // The command line's failure ends the launch, shown as fatal.
    EXPECT_EQ(failure->channel, ReportChannel::kFatalLine);
    EXPECT_TRUE(failure->endsLaunch);
    // What was said before the failing word comes first.
    EXPECT_EQ(printed, "Option not recognized, is it an argument?(a.exe)\n");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(words, pointers.data());
    EXPECT_EQ(Options(), std::vector<std::string>{"-Xmx1g"});
    EXPECT_EQ(ClassPath(), std::string(1, kPlatformPathList) + "x.jar");
}

INSTANTIATE_TEST_SUITE_P(
    LastWord, MissingValueTest,
    ::testing::Values(
        MissingValueCase{"-jre", "-jre requires a version specification\n"},
        MissingValueCase{"-jreversion", "-jreversion requires a version specification\n"},
        MissingValueCase{"-cp", "-cp requires class path specification\n"},
        MissingValueCase{"-classpath", "-classpath requires class path specification\n"}));

// The VM-OPTIONS tokens are parsed after the command line: a switch without its value there is
// a line on standard error, and the launch goes on.
TEST_F(ParseArgumentsTest, ATokenWithoutItsValueIsALineTheLaunchGoesOnAfter) {
    char jre[] = "-jre";
    char* tokens[] = {jre};
    int tokenCount = 1;
    char** list = tokens;
    const Status parsed =
        ParseArguments(&tokenCount, &list, &switches, &options, ParseFailure::kReportedOnly);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.GetReport().text, "-jre requires a version specification\n");
    EXPECT_EQ(parsed.GetReport().channel, ReportChannel::kErrorLine);
    EXPECT_FALSE(parsed.GetReport().endsLaunch);
    EXPECT_EQ(tokenCount, 1);
}

TEST_F(ParseArgumentsTest, EmptyListGivesEmptyResult) {
    ASSERT_TRUE(Parse({}));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_TRUE(Options().empty());
}

} // namespace
