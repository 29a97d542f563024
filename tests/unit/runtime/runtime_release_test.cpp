#include "runtime/runtime_release.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReleaseCase {
    const char* text;
    const char* version;
    int feature;
};

class RuntimeRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(RuntimeRelease, GivesTheVersionAndItsFeatureRelease) {
    const ReleaseCase& c = GetParam();
    const std::string version = JavaVersionFromReleaseText(c.text);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(FeatureVersionOf(version), c.feature);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RuntimeRelease,
    testing::Values(
        ReleaseCase{"IMPLEMENTOR=\"Debian\"\nJAVA_VERSION=\"17.0.15\"\nOS_NAME=\"Linux\"\n",
                    "17.0.15", 17},
        ReleaseCase{"JAVA_RUNTIME_VERSION=\"25.0.3+9-LTS\"\r\nJAVA_VERSION=\"25.0.3\"\r\n",
                    "25.0.3", 25},
        ReleaseCase{"JAVA_VERSION=\"1.8.0_292\"", "1.8.0_292", 8},
        ReleaseCase{"JAVA_VERSION=\"26-ea\"\n", "26-ea", 26},
        ReleaseCase{"JAVA_VERSION=21\n", "21", 21},
        // another key that merely ends with the same letters, a missing or empty value
        ReleaseCase{"MY_JAVA_VERSION=\"17\"\n", "", 0}, ReleaseCase{"", "", 0},
        ReleaseCase{"JAVA_VERSION=\"\"\n", "", 0},
        ReleaseCase{"JAVA_VERSION=\"ninety\"\n", "ninety", 0},
        ReleaseCase{"JAVA_VERSION=\"99999999999\"\n", "99999999999", 0}));

} // namespace
