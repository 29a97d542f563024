// What a step of the launch returns: its value, or the report that tells the user why there is
// none. A step decides; the launch sequence prints (java_main is the one place that does), so a
// step can be tested on what it returns.
#pragma once

#include "core/exit_codes.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Where a report goes; each is one of the output channels of core/diagnostics.h.
enum class ReportChannel {
    kErrorReport,   // ReportErrorText: standard error with the build line, or the Fatal Error box
    kFatalLine,     // PrintFatalError: standard error, or the box where standard error goes nowhere
    kErrorLine,     // PrintError: a line on standard error
    kNotice,        // PrintNotice: a status line on standard output, left out in a quiet launch
    kErrorNotice,   // PrintErrorNotice: a line on standard error, left out in a quiet launch
    kNoticeOrTrace, // PrintNoticeOrTrace: a status line, or in a quiet launch a trace line
    kSearchNotice,  // a line on standard error; a trace line where reports are for end users
    kInstanceReport, // ReportInstanceError: an error report, the debugger output when windowed
};

struct Report {
    std::string text{}; // printed as it stands, line ends included; empty: nothing to print
    ExitCode exitCode = ExitCode::kLaunchFailed;
    bool endsLaunch = true; // false: the launch goes on after the report
    ReportChannel channel = ReportChannel::kErrorReport;
    // An https address the windowed build's box offers to open; empty: a plain box.
    std::string offeredAddress{};
};

// What a step says on its way while the launch goes on (warnings, notices), in the order it
// says them: they come before its value or its report.
using ReportLines = std::vector<Report>;

template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Report report) : state_(std::in_place_index<1>, std::move(report)) {}
    Result(T value, ReportLines notes)
        : state_(std::in_place_index<0>, std::move(value)), notes_(std::move(notes)) {}
    Result(Report report, ReportLines notes)
        : state_(std::in_place_index<1>, std::move(report)), notes_(std::move(notes)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    // Only on a result that has a value.
    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    // Only on a result that has no value.
    const Report& GetReport() const { return std::get<1>(state_); }
    Report&& TakeReport() && { return std::get<1>(std::move(state_)); }

    // What the step said before its value or its report, whichever it has.
    const ReportLines& Notes() const { return notes_; }

  private:
    std::variant<T, Report> state_;
    ReportLines notes_;
};

// A step with nothing to return but success.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Report report) : report_(std::move(report)) {}
    explicit Result(ReportLines notes) : notes_(std::move(notes)) {}
    Result(Report report, ReportLines notes)
        : report_(std::move(report)), notes_(std::move(notes)) {}

    bool HasValue() const { return !report_.has_value(); }
    explicit operator bool() const { return HasValue(); }
    const Report& GetReport() const { return *report_; }
    Report&& TakeReport() && { return std::move(*report_); }
    const ReportLines& Notes() const { return notes_; }

  private:
    std::optional<Report> report_;
    ReportLines notes_;
};

using Status = Result<void>;
