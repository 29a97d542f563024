// The names by which launchers of one application recognise each other.
#include "instance/instance_guard.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* a;
    const char* b;
    bool same;
};

class ExecutableNameTest : public ::testing::TestWithParam<NameCase> {};

// The first instance is found by its executable's file name, which Windows compares ignoring
// case: a launcher started as APP.EXE brings forward the application started as app.exe.
TEST_P(ExecutableNameTest, ComparesIgnoringAsciiCase) {
    const NameCase& c = GetParam();
    EXPECT_EQ(IsSameExecutableName(c.a, c.b), c.same);
    EXPECT_EQ(IsSameExecutableName(c.b, c.a), c.same);
}

INSTANTIATE_TEST_SUITE_P(Names, ExecutableNameTest,
                         ::testing::Values(NameCase{"app.exe", "app.exe", true},
                                           NameCase{"App.exe", "APP.EXE", true},
                                           NameCase{"firstwin64.exe", "FIRSTWIN64.exe", true},
                                           NameCase{"app.exe", "app.exe2", false},
                                           NameCase{"app.exe", "app.ex", false},
                                           NameCase{"app.exe", "", false}, NameCase{"", "", true},
                                           NameCase{"app[.exe", "app{.exe", false},
                                           NameCase{"caf\xc3\xa9.exe", "CAF\xc3\x89.exe", false}));

TEST(InstanceName, SlashesAndDotsNameTheSameInstance) {
    EXPECT_EQ(InstanceNameOf("t/Single"), "t.Single");
    EXPECT_EQ(InstanceNameOf("t.Single"), "t.Single");
    EXPECT_EQ(InstanceNameOf("com/example/app/Main"), "com.example.app.Main");
    EXPECT_EQ(InstanceNameOf("Main"), "Main");
}

} // namespace
