// What a step of the launch returns: its value, or the report that tells the user why there is
// none. A step decides; the launch sequence prints (java_main is the one place that does), so a
// step can be tested on what it returns.
#pragma once

#include "core/exit_codes.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

// Where a report goes; each is one of the output channels of core/diagnostics.h.
enum class ReportChannel {
    kErrorReport, // ReportErrorText: standard error with the build line, or the Fatal Error box
    kFatalLine,   // PrintFatalError: standard error, or the box where standard error goes nowhere
    kErrorLine,   // PrintError: a line on standard error
};

struct Report {
    std::string text; // printed as it stands, line ends included; empty: nothing to print
    ExitCode exitCode = ExitCode::kLaunchFailed;
    bool endsLaunch = true; // false: the launch goes on after the report
    ReportChannel channel = ReportChannel::kErrorReport;
};

template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Report report) : state_(std::in_place_index<1>, std::move(report)) {}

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

  private:
    std::variant<T, Report> state_;
};

// A step with nothing to return but success.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Report report) : report_(std::move(report)) {}

    bool HasValue() const { return !report_.has_value(); }
    explicit operator bool() const { return HasValue(); }
    const Report& GetReport() const { return *report_; }
    Report&& TakeReport() && { return std::move(*report_); }

  private:
    std::optional<Report> report_;
};

using Status = Result<void>;
