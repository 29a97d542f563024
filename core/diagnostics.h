// The launcher's output channels: trace, error reports, system errors, timing and the banner.
// The texts that pass through them are fixed output: users, scripts and tests match them word
// for word, so each is marked "Fixed output" where it is written.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>

#if defined(__GNUC__)
#define WENDMOOR_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define WENDMOOR_PRINTF(fmt, args)
#endif

inline constexpr int kTraceBufferSize = 20240;
inline constexpr int kReportBufferSize = 1024;

// Tracing is off until the launch sequence switches it on (TRACE in the environment); detail
// traces need _JAVA_LAUNCHER_DEBUG as well.
void EnableTrace(bool enabled);
void EnableDebugTrace(bool enabled);
bool IsTraceEnabled();
bool IsDebugTraceEnabled();

// One trace text, "[<base name>]: <text>" on standard error plus the text on the debugger
// output, only when tracing is on; never in the windowed build.
void Trace(const char* format, ...) WENDMOOR_PRINTF(1, 2);

// Like Trace, only when _JAVA_LAUNCHER_DEBUG is set as well.
#define DebugTrace(...)                                                                            \
    do {                                                                                           \
        if (IsDebugTraceEnabled())                                                                 \
            Trace(__VA_ARGS__);                                                                    \
    } while (0)

void ReportError(const char* format, ...) WENDMOOR_PRINTF(1, 2);
// ReportError for a text already made, of any length: a report that names many places must not
// be cut at the formatting buffer's size.
void ReportErrorText(const char* text);

// A failure told as the java command tells it: on standard error as it stands, without the build
// line; in the windowed build in the Fatal Error box.
void ReportJavaStyleError(const std::string& text);

// The text as the windowed build's boxes show it: for end users cut to the box's line limit,
// the rest written to standard error and the debugger output; otherwise unchanged.
std::string TextForBox(const std::string& text);

void ReportInstanceError(const char* format, ...) WENDMOOR_PRINTF(1, 2);
void ReportLastError();

std::int64_t ReadPerformanceCounter();
std::int64_t CounterToMicroseconds(std::int64_t ticks);

void WriteBanner();

// A status line on standard output, flushed at once so that it keeps its place among what the
// Java VM writes to the same stream.
void PrintStatus(const char* format, ...) WENDMOOR_PRINTF(1, 2);

// A warning or error line straight to standard error (both builds).
void PrintError(const char* format, ...) WENDMOOR_PRINTF(1, 2);

// An error that ends the launch: on standard error like PrintError, and in the windowed build
// started where standard error goes nowhere (from the desktop), in the Fatal Error box instead,
// so that the user learns why the application did not start.
void PrintFatalError(const char* format, ...) WENDMOOR_PRINTF(1, 2);

// A launcher that carries launch settings reports its failures in an end user's words: one
// report of a few lines (at most kBoxLineLimit in a box), the details in the trace.
void MakeReportsForEndUsers(bool forEndUsers);
bool AreReportsForEndUsers();

// A notice that the vendor's quiet launch setting silences: a status line on standard output,
// or a line on standard error about something the launch can do without.
void MakeNoticesQuiet(bool quiet);
bool AreNoticesQuiet();
#define PrintNotice(...)                                                                           \
    do {                                                                                           \
        if (!AreNoticesQuiet())                                                                    \
            PrintStatus(__VA_ARGS__);                                                              \
    } while (0)
#define PrintErrorNotice(...)                                                                      \
    do {                                                                                           \
        if (!AreNoticesQuiet())                                                                    \
            PrintError(__VA_ARGS__);                                                               \
    } while (0)
// A notice that a quiet launch keeps to the trace, where the vendor can still follow the launch
// (the update check, a client that misbehaved) without the user seeing it.
#define PrintNoticeOrTrace(...)                                                                    \
    do {                                                                                           \
        if (AreNoticesQuiet())                                                                     \
            Trace(__VA_ARGS__);                                                                    \
        else                                                                                       \
            PrintStatus(__VA_ARGS__);                                                              \
    } while (0)

// The text ReportError would show for the format: cut at kReportBufferSize - 1 bytes, between
// characters. A step formats its report with it and hands it back in a Result.
std::string FormatReportText(const char* format, ...) WENDMOOR_PRINTF(1, 2);
// A Report of that text: by default an error report that ends the launch with kLaunchFailed.
Report ErrorReport(ExitCode exitCode, const char* format, ...) WENDMOOR_PRINTF(2, 3);

// A line the launch goes on after, on its channel, formatted whole: the lines on the streams were
// never cut (the channels that cut cut it when it is printed).
Report NoteLine(ReportChannel channel, const char* format, ...) WENDMOOR_PRINTF(2, 3);

// Writes a report to its channel; the launch sequence calls it for what its steps returned.
void PrintReport(const Report& report);
void PrintReports(const ReportLines& reports);

// All a step said, in order: its notes, then its report when it has no value.
template <typename T> void PrintReportsOf(const Result<T>& result) {
    PrintReports(result.Notes());
    if (!result)
        PrintReport(result.GetReport());
}
