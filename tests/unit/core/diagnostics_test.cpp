#include "core/build_variant.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// "0123456789" repeated: a cut shows exactly where it happened.
std::string CountingText(std::size_t length) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('0' + i % 10);
    return text;
}

class TraceOn : public ::testing::Test {
  protected:
    void SetUp() override { EnableTrace(true); }
    void TearDown() override { EnableTrace(false); }
};

std::string TracePrefix() {
    return "[" + GetExecutableBaseName() + "]: ";
}

std::string BuildLine() {
    return std::string("Build ") + kBuildDate + "\n";
}

} // namespace

TEST_F(TraceOn, TextsAreCutAt20239CharactersWithoutALineEnd) {
    for (std::size_t length : {0u, 20238u, 20239u, 20240u, 30000u}) {
        const std::string text = CountingText(length);
        testing::internal::CaptureStderr();
        Trace("%s", text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  TracePrefix() + text.substr(0, std::min<std::size_t>(length, 20239)))
            << "length " << length;
    }
}

TEST(Trace, WritesNothingWhenTracingIsOffEvenForDebugLines) {
    EnableTrace(false);
    EnableDebugTrace(true);
    testing::internal::CaptureStderr();
    Trace("plain %d\n", 1);
    DebugTrace("debug %d\n", 2);
    EnableDebugTrace(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TraceOn, DebugLinesNeedTheDebugSwitchToo) {
    testing::internal::CaptureStderr();
    DebugTrace("hidden\n");
    EnableDebugTrace(true);
    DebugTrace("shown\n");
    EnableDebugTrace(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), TracePrefix() + "shown\n");
}

TEST_F(TraceOn, ConcurrentLinesNeverMix) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 50;
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Long enough that one line needs several writes to the stream.
            const std::string line(5000, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesEach; ++i)
                Trace("%s\n", line.c_str());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::istringstream lines(testing::internal::GetCapturedStderr());
    const std::string prefix = TracePrefix();
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line.substr(0, 80);
        const std::string body = line.substr(prefix.size());
        ASSERT_EQ(body.size(), 5000u);
        ASSERT_EQ(std::set<char>(body.begin(), body.end()).size(), 1u) << body.substr(0, 80);
    }
    EXPECT_EQ(count, kThreads * kLinesEach);
}

TEST(ReportError, WritesTheTextUnchangedCutWithin1023BytesThenTheBuildLine) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::string longText = CountingText(2000);
    const Case cases[] = {
        {"Error: could not find java.dll\n", "Error: could not find java.dll\n"},
        {"C:\\100%\\%s%d%n\n", "C:\\100%\\%s%d%n\n"},     // not used as a format again
        {"Cannot attach thread", "Cannot attach thread"}, // runs on into the build line
        {CountingText(1023), CountingText(1023)},
        {longText, longText.substr(0, 1023)},
        // A character that the limit would split goes whole: two and three bytes.
        {CountingText(1022) + "\xC3\xA9", CountingText(1022)},
        {CountingText(1021) + "\xE2\x82\xAC", CountingText(1021)},
        {CountingText(1020) + "\xE2\x82\xAC" + "x", CountingText(1020) + "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ReportError("%s", c.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written + BuildLine());
        testing::internal::CaptureStderr();
        ReportInstanceError("%s", c.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written + BuildLine());
    }
}

TEST(ReportError, FormatsItsArguments) {
    testing::internal::CaptureStderr();
    ReportError("Error: could not find Java 2 Runtime Environment (%s).\n", "1.8");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: could not find Java 2 Runtime Environment (1.8).\n" + BuildLine());
}

TEST(CounterToMicroseconds, ConvertsTicksCutTowardZeroWithoutOverflow) {
    // The Linux counter ticks in nanoseconds.
    ASSERT_NE(ReadPerformanceCounter(), 0);
    struct Case {
        std::int64_t ticks;
        std::int64_t microseconds;
    };
    const Case cases[] = {
        {0, 0},
        {999, 0},
        {1999, 1},
        {-1999, -1},
        {1'000'000'000, 1'000'000},
        {12'345'678'901, 12'345'678},
        // Ten hours: ticks * 10^6 would not fit into 64 bits.
        {36'000'000'000'123, 36'000'000'000},
        {-36'000'000'000'123, -36'000'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CounterToMicroseconds(c.ticks), c.microseconds) << c.ticks;
}

TEST(ReadPerformanceCounter, MovesForward) {
    const std::int64_t first = ReadPerformanceCounter();
    const std::int64_t second = ReadPerformanceCounter();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

// The launch prints what its steps returned: each channel writes where its Print function does,
// and the quiet and end-user switches take effect when the line is printed.
TEST(PrintReport, WritesEachChannelWhereItsPrintFunctionWrites) {
    struct Case {
        ReportChannel channel;
        bool quiet;
        bool trace; // tracing on: lines kept from the streams go to the trace
        bool endUsers;
        std::string out;
        std::string err; // the trace prefix is added where "T:" opens it
    };
    const std::string text = "line 100%s\n";
    const Case cases[] = {
        {ReportChannel::kErrorReport, false, false, false, "", text + BuildLine()},
        {ReportChannel::kFatalLine, false, false, false, "", text},
        {ReportChannel::kErrorLine, true, false, false, "", text},
        {ReportChannel::kNotice, false, false, false, text, ""},
        {ReportChannel::kNotice, true, true, false, "", ""},
        {ReportChannel::kErrorNotice, false, false, false, "", text},
        {ReportChannel::kErrorNotice, true, true, false, "", ""},
        {ReportChannel::kNoticeOrTrace, false, true, false, text, ""},
        {ReportChannel::kNoticeOrTrace, true, true, false, "", "T:" + text},
        {ReportChannel::kNoticeOrTrace, true, false, false, "", ""},
        {ReportChannel::kSearchNotice, true, true, false, "", text},
        {ReportChannel::kSearchNotice, false, true, true, "", "T:" + text},
        {ReportChannel::kInstanceReport, false, false, false, "", text + BuildLine()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.channel));
        MakeNoticesQuiet(c.quiet);
        EnableTrace(c.trace);
        MakeReportsForEndUsers(c.endUsers);
        Report report{.text = text, .endsLaunch = false, .channel = c.channel};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        PrintReport(report);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        MakeNoticesQuiet(false);
        EnableTrace(false);
        MakeReportsForEndUsers(false);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err.rfind("T:", 0) == 0 ? TracePrefix() + c.err.substr(2) : c.err);
    }
}

TEST(PrintReport, PrintsAStepsNotesInOrderThenItsReport) {
    const Result<int> failed(ErrorReport(ExitCode::kNoVmConfig, "Error: %s\n", "last"),
                             ReportLines{NoteLine(ReportChannel::kErrorLine, "first\n"),
                                         NoteLine(ReportChannel::kErrorLine, "second\n")});
    testing::internal::CaptureStderr();
    PrintReportsOf(failed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\nError: last\n" + BuildLine());

    const Result<int> succeeded(7, ReportLines{NoteLine(ReportChannel::kErrorLine, "only\n")});
    testing::internal::CaptureStderr();
    PrintReportsOf(succeeded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "only\n");
}

// A note is formatted whole: the lines on the streams were never cut at the report buffer.
TEST(NoteLine, KeepsATextLongerThanTheReportBufferWhole) {
    const std::string longText = CountingText(3000);
    const Report note = NoteLine(ReportChannel::kErrorLine, "%s\n", longText.c_str());
    EXPECT_EQ(note.text, longText + "\n");
    EXPECT_FALSE(note.endsLaunch);
    EXPECT_EQ(note.channel, ReportChannel::kErrorLine);
    EXPECT_EQ(NoteLine(ReportChannel::kNotice, "%s", "").text, "");
}
