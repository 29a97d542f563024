// The option array, the class path buffer and the class-path option built from it.
#include "args/option_list.h"
#include "core/path_conventions.h"
#include "args/text_formats.h"
#include "core/diagnostics.h"
#include "platform/paths.h"
#include "tests/unit/args/fresh_launch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSeparator = kPlatformPaths.pathListSeparator;

class OptionListTest : public FreshLaunch {};

TEST_F(OptionListTest, ArrayGrowsAtFifthAndNinthAdditionKeepingOrderAndPointers) {
    static const char* const texts[] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"};
    int hook = 0;
    const std::vector<std::pair<int, int>> capacityAfter = {
        {1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}};
    int added = 0;
    for (auto [count, capacity] : capacityAfter) {
        for (; added < count; ++added)
            options.AddOption(texts[added], added == 2 ? &hook : nullptr);
        EXPECT_EQ(options.Capacity(), capacity) << "after " << count;
    }
    ASSERT_EQ(options.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(options[i].optionString, texts[i]);
        EXPECT_EQ(options[i].extraInfo, i == 2 ? &hook : nullptr);
    }
}

TEST_F(OptionListTest, AddOptionsAppendsInIndexOrder) {
    options.AddOption("first", nullptr);
    char a[] = "a", b[] = "b";
    char* texts[] = {a, b};
    options.AddOptions(2, texts);
    options.AddOptions(0, nullptr);
    ASSERT_EQ(options.Count(), 3);
    EXPECT_EQ(options[1].optionString, a);
    EXPECT_EQ(options[2].optionString, b);
}

struct GrowthCase {
    int existing; // characters already in the text
    int entry;    // characters of the new entry
    int capacity; // capacity afterwards
};

class ClassPathGrowthTest : public OptionListTest,
                            public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(ClassPathGrowthTest, GrowsOnGreaterOrEqualByAtLeast260AndKeepsText) {
    const GrowthCase& c = GetParam();
    std::string expected;
    if (c.existing > 0) {
        const std::string first(static_cast<std::size_t>(c.existing - 1), 'a');
        options.AddClassPath(first.c_str());
        expected = kSeparator + first;
        ASSERT_EQ(options.ClassPathCapacity(), kInitialClassPathCapacity);
    }
    const std::string entry(static_cast<std::size_t>(c.entry), 'e');
    EnableTrace(true);
    testing::internal::CaptureStderr();
    options.AddClassPath(entry.c_str());
    const std::string trace = testing::internal::GetCapturedStderr();
    EnableTrace(false);

    EXPECT_EQ(options.ClassPathCapacity(), c.capacity);
    EXPECT_EQ(options.ClassPath(), expected + kSeparator + entry);
    EXPECT_NE(trace.find("AddClassPath " + std::to_string(c.entry + 2) + " " +
                         std::to_string(c.existing) + "\n"),
              std::string::npos)
        << trace;
    const bool grew = c.capacity != kInitialClassPathCapacity;
    EXPECT_EQ(trace.find("Reallocating classpath " + std::to_string(c.capacity) + "\n") !=
                  std::string::npos,
              grew)
        << trace;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ClassPathGrowthTest,
                         ::testing::Values(GrowthCase{0, 257, 260}, // 259 bytes needed: fits
                                           GrowthCase{0, 258, 520}, // exactly fills: grows
                                           GrowthCase{0, 300, 562}, // grows by what it needs
                                           GrowthCase{250, 10, 520}));

struct OptionTextCase {
    const char* classPath;
    char separator;
    const char* option;
};

class ClassPathOptionTextTest : public ::testing::TestWithParam<OptionTextCase> {};

// Empty elements would put the current folder on the class path, ahead of the application.
TEST_P(ClassPathOptionTextTest, JoinsElementsWithoutEmptyOnes) {
    const OptionTextCase& c = GetParam();
    EXPECT_EQ(ClassPathOptionText(c.classPath, c.separator), c.option);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClassPathOptionTextTest,
    ::testing::Values(
        // Command line, cache file and an expanded CLASS-PATH text.
        OptionTextCase{";C:\\x.jar;P;D:\\app\\lib\\a.jar;D:\\jre\\lib\\b.jar;", ';',
                       "-Djava.class.path=C:\\x.jar;P;D:\\app\\lib\\a.jar;D:\\jre\\lib\\b.jar"},
        OptionTextCase{":/opt/x.jar:/var/tmp/c.jar:/app/lib/a.jar:", ':',
                       "-Djava.class.path=/opt/x.jar:/var/tmp/c.jar:/app/lib/a.jar"},
        OptionTextCase{"::a=::b=", ':', "-Djava.class.path=a=:b="},
        OptionTextCase{"", ';', "-Djava.class.path="},
        // On Windows ":" belongs to a drive, and on Linux ";" is an ordinary character.
        OptionTextCase{";C:\\a;b", ';', "-Djava.class.path=C:\\a;b"},
        OptionTextCase{":a;b", ':', "-Djava.class.path=a;b"},
        // A blank element is a folder relative to the current one (" " on Linux, the current
        // folder itself on Windows): left out like an empty one.
        OptionTextCase{":/var/tmp/c.jar: ", ':', "-Djava.class.path=/var/tmp/c.jar"},
        OptionTextCase{"; ;C:\\c.jar;\t;", ';', "-Djava.class.path=C:\\c.jar"}));

TEST_F(OptionListTest, ClassPathOptionComesFromTheBufferAndIsAddedLast) {
    options.AddOption("-Dfirst=1", nullptr);
    options.AddClassPath("x.jar");
    options.AddClassPath("P");
    EXPECT_TRUE(options.AddClassPathOption());
    ASSERT_EQ(options.Count(), 2);
    EXPECT_STREQ(options[1].optionString,
                 (std::string("-Djava.class.path=x.jar") + kSeparator + "P").c_str());
    EXPECT_EQ(options[1].extraInfo, nullptr);
}

// A class path of nothing but empty elements would make the VM search the working folder: it
// gets the null device, and the launch a line that says so.
TEST_F(OptionListTest, AClassPathOfNothingGetsTheNullDeviceAndAnErrorLine) {
    options.AddClassPath("");
    const Status added = options.AddClassPathOption();
    ASSERT_FALSE(added);
    EXPECT_EQ(added.GetReport().text, "Error: the class path names nothing to run; the VM would "
                                      "look for classes in the working folder.\n");
    EXPECT_EQ(added.GetReport().channel, ReportChannel::kErrorLine);
    EXPECT_FALSE(added.GetReport().endsLaunch);
    ASSERT_EQ(options.Count(), 1);
    EXPECT_EQ(std::string(options[0].optionString),
              std::string("-Djava.class.path=") + platform::kNullDeviceName);
}

} // namespace
