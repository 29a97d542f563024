#include "core/diagnostics.h"
#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

Result<std::unique_ptr<int>> OwnedNumberOrReport(bool fail) {
    if (fail)
        return ErrorReport(ExitCode::kNoVmConfig, "Error: %s missing\n", "jvm.cfg");
    return std::make_unique<int>(7);
}

Status StepThatGoesOn() {
    Report report = ErrorReport(ExitCode::kLaunchFailed, "Warning: %d left out\n", 2);
    report.endsLaunch = false;
    report.channel = ReportChannel::kErrorLine;
    return report;
}

} // namespace

TEST(ResultTest, HoldsAMoveOnlyValueOrTheReportWithItsExitCode) {
    Result<std::unique_ptr<int>> owned = OwnedNumberOrReport(false);
    ASSERT_TRUE(owned.HasValue());
    std::unique_ptr<int> number = std::move(owned).Value();
    EXPECT_EQ(*number, 7);

    const Result<std::unique_ptr<int>> failed = OwnedNumberOrReport(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetReport().text, "Error: jvm.cfg missing\n");
    EXPECT_EQ(failed.GetReport().exitCode, ExitCode::kNoVmConfig);
    EXPECT_TRUE(failed.GetReport().endsLaunch);
    EXPECT_EQ(failed.GetReport().channel, ReportChannel::kErrorReport);
}

TEST(ResultTest, AStatusIsSuccessOrAReportThatMayLetTheLaunchGoOn) {
    EXPECT_TRUE(Status{}.HasValue());
    const Status status = StepThatGoesOn();
    ASSERT_FALSE(status.HasValue());
    EXPECT_EQ(status.GetReport().text, "Warning: 2 left out\n");
    EXPECT_FALSE(status.GetReport().endsLaunch);
    EXPECT_EQ(status.GetReport().channel, ReportChannel::kErrorLine);
}

// A report is cut where ReportError cuts it (the box and the console show the same text), and
// never inside a character.
TEST(ResultTest, AReportTextIsCutAtTheReportBufferBetweenCharacters) {
    const std::string shortText = FormatReportText("%s\n", "fits");
    EXPECT_EQ(shortText, "fits\n");

    const std::string ascii = FormatReportText("%s", std::string(3000, 'a').c_str());
    EXPECT_EQ(ascii, std::string(kReportBufferSize - 1, 'a'));

    // 1021 ASCII bytes, then a three-byte character that would end one byte beyond the cut.
    const std::string wide = std::string(kReportBufferSize - 3, 'b') + "\xE2\x82\xAC" + "tail";
    EXPECT_EQ(FormatReportText("%s", wide.c_str()), std::string(kReportBufferSize - 3, 'b'));
}
