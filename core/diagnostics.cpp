#include "core/diagnostics.h"

#include "core/box_text.h"
#include "core/build_variant.h"
#include "core/executable_path.h"
#include "platform/counter.h"
#include "platform/debug_output.h"
#include "platform/system_error.h"
#include "platform/unicode_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

// The prefix of every trace line; the executable does not change while it runs.
const std::string& TracePrefixName() {
    static const std::string name = GetExecutableBaseName();
    return name;
}

std::mutex& TraceWriteLock() {
    static std::mutex lock;
    return lock;
}

// Fixed output: every error report ends with the build line.
void WriteReport(const char* text) {
    std::fputs(text, stderr);
    std::fprintf(stderr, "Build %s\n", kBuildDate);
    std::fflush(stderr);
}

// Formats into a buffer of Size bytes and hands the text to write. A longer text is cut there
// between characters, never inside one, so that a box or a console shows no broken character.
template <int Size, typename Writer>
void WriteFormatted(Writer write, const char* format, va_list args) {
    char text[Size];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    if (length >= Size) {
        std::string whole(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        const std::string_view kept = platform::Utf8PrefixWithin(
            std::string_view(whole.data(), static_cast<std::size_t>(length)), Size - 1);
        std::memcpy(text, kept.data(), kept.size());
        text[kept.size()] = '\0';
    }
    va_end(again);
    write(static_cast<const char*>(text));
}

// The lock keeps the two writes of one line together.
void WriteTraceLine(const char* text) {
    const std::string& name = TracePrefixName();
    std::lock_guard<std::mutex> guard(TraceWriteLock());
    std::fprintf(stderr, "[%s]: %s", name.c_str(), text);
    std::fflush(stderr);
    platform::WriteDebugOutput(text);
}

void WriteInstanceReport(const char* text) {
    if (IsWindowedBuild()) {
        platform::WriteDebugOutput(text);
        platform::WriteDebugOutput("\n");
    } else {
        WriteReport(text);
    }
}

// Flushed at once, so that the line keeps its place among what the VM writes to the stream.
void WriteLine(std::FILE* stream, const char* format, va_list args) {
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

struct CounterState {
    bool initialised = false;
    bool available = false;
    std::int64_t frequency = 0;
};
CounterState counterState;

struct TraceSwitches {
    bool traceEnabled = false;   // TRACE
    bool debugEnabled = false;   // _JAVA_LAUNCHER_DEBUG as well
    bool quietNotices = false;   // the quiet launch setting
    bool endUserReports = false; // the launcher carries launch settings
};
TraceSwitches traceSwitches;

} // namespace

void EnableTrace(bool enabled) {
    traceSwitches.traceEnabled = enabled;
}

void EnableDebugTrace(bool enabled) {
    traceSwitches.debugEnabled = enabled;
}

bool IsTraceEnabled() {
    return traceSwitches.traceEnabled;
}

bool IsDebugTraceEnabled() {
    return traceSwitches.debugEnabled;
}

void MakeNoticesQuiet(bool quiet) {
    traceSwitches.quietNotices = quiet;
}

bool AreNoticesQuiet() {
    return traceSwitches.quietNotices;
}

void MakeReportsForEndUsers(bool forEndUsers) {
    traceSwitches.endUserReports = forEndUsers;
}

bool AreReportsForEndUsers() {
    return traceSwitches.endUserReports;
}

void Trace(const char* format, ...) {
    if (IsWindowedBuild())
        return;
    if (!traceSwitches.traceEnabled)
        return;
    // Each call formats into its own buffer, so that threads tracing at once need no lock for it.
    va_list args;
    va_start(args, format);
    WriteFormatted<kTraceBufferSize>(WriteTraceLine, format, args);
    va_end(args);
}

void ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted<kReportBufferSize>(ReportErrorText, format, args);
    va_end(args);
}

void ReportErrorText(const char* text) {
    if (IsWindowedBuild())
        platform::ShowWarningBox(TextForBox(text).c_str(), "Fatal Error"); // fixed: the title
    else
        WriteReport(text);
}

void ReportJavaStyleError(const std::string& text) {
    if (IsWindowedBuild()) {
        ReportErrorText(text.c_str());
    } else {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
}

std::string TextForBox(const std::string& text) {
    if (!traceSwitches.endUserReports)
        return text;
    const BoxText fitted = FitTextToBox(text, kBoxLineLimit, kBoxLineWidth);
    if (!fitted.rest.empty()) {
        // What the box leaves out still reaches whoever reads the streams or the debugger.
        PrintError("%s", fitted.rest.c_str());
        platform::WriteDebugOutput(fitted.rest.c_str());
    }
    return fitted.shown;
}

void ReportInstanceError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted<kReportBufferSize>(WriteInstanceReport, format, args);
    va_end(args);
}

void ReportLastError() {
    const std::uint32_t code = platform::LastSystemErrorCode();
    const std::string text = platform::SystemErrorText(code);
    if (text.empty())
        std::fprintf(stderr, "Error: system error %lu\n", static_cast<unsigned long>(code));
    else
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    std::fflush(stderr);
}

std::int64_t ReadPerformanceCounter() {
    if (!counterState.initialised) {
        counterState.available =
            platform::QueryCounterFrequency(&counterState.frequency) && counterState.frequency > 0;
        counterState.initialised = true;
    }
    if (!counterState.available)
        return 0;
    return platform::QueryCounterValue();
}

std::int64_t CounterToMicroseconds(std::int64_t ticks) {
    if (!counterState.initialised || !counterState.available)
        return 0;
    // ticks * 10^6 / frequency, cut toward zero, without the product overflowing: a 1 GHz
    // counter would overflow after 2.5 hours of ticks. Splitting off the whole seconds first
    // gives the same quotient for every tick count whose product would fit.
    constexpr std::int64_t kMicrosecondsPerSecond = 1000 * 1000;
    const std::int64_t seconds = ticks / counterState.frequency;
    const std::int64_t rest = ticks % counterState.frequency;
    return seconds * kMicrosecondsPerSecond +
           rest * kMicrosecondsPerSecond / counterState.frequency;
}

// Fixed output: the banner opens every launch's standard output.
void WriteBanner() {
    PrintNotice("Corvnae JavaVM Wendmoor Launcher Version %s %s\n"
                "Copyright (C) 2017-2026 Corvane Ltd. All rights reserved.\n"
                "\n",
                kLauncherVersion, kBuildDate);
}

void PrintStatus(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(stdout, format, args);
    va_end(args);
}

void PrintError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(stderr, format, args);
    va_end(args);
}

void PrintFatalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (IsWindowedBuild() && platform::StandardErrorGoesNowhere())
        WriteFormatted<kReportBufferSize>(ReportErrorText, format, args);
    else
        WriteLine(stderr, format, args);
    va_end(args);
}

namespace {

std::string FormatReportTextList(const char* format, va_list args) {
    std::string text;
    WriteFormatted<kReportBufferSize>([&text](const char* formatted) { text = formatted; }, format,
                                      args);
    return text;
}

} // namespace

std::string FormatReportText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatReportTextList(format, args);
    va_end(args);
    return text;
}

Report ErrorReport(ExitCode exitCode, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report report{.text = FormatReportTextList(format, args), .exitCode = exitCode};
    va_end(args);
    return report;
}

Report NoteLine(ReportChannel channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    va_end(args);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return Report{.text = std::move(text), .endsLaunch = false, .channel = channel};
}

namespace {

// Fixed output: the windowed build asks whether to open the address below the report.
void AskToOpenAddress(const Report& report) {
    const std::string question =
        TextForBox(report.text) + "\nOpen " + report.offeredAddress + " now?";
    if (platform::AskWarningQuestion(question.c_str(), "Fatal Error"))
        platform::OpenWebAddress(report.offeredAddress.c_str());
}

} // namespace

void PrintReport(const Report& report) {
    if (report.text.empty())
        return; // a step that has said all it has to say already
    const char* text = report.text.c_str();
    switch (report.channel) {
    case ReportChannel::kErrorReport:
        if (IsWindowedBuild() && !report.offeredAddress.empty())
            AskToOpenAddress(report);
        else
            ReportErrorText(text);
        break;
    case ReportChannel::kFatalLine:
        PrintFatalError("%s", text);
        break;
    case ReportChannel::kErrorLine:
        PrintError("%s", text);
        break;
    case ReportChannel::kNotice:
        PrintNotice("%s", text);
        break;
    case ReportChannel::kErrorNotice:
        PrintErrorNotice("%s", text);
        break;
    case ReportChannel::kNoticeOrTrace:
        PrintNoticeOrTrace("%s", text);
        break;
    case ReportChannel::kSearchNotice:
        if (AreReportsForEndUsers())
            Trace("%s", text);
        else
            PrintError("%s", text);
        break;
    case ReportChannel::kInstanceReport:
        ReportInstanceError("%s", text);
        break;
    }
}

void PrintReports(const ReportLines& reports) {
    for (const Report& report : reports)
        PrintReport(report);
}
