// What a platform call that can fail returns: its value (an owned handle, a path), or the
// system's failure. The caller decides what to tell the user; the platform prints nothing.
#pragma once

#include "platform/system_error.h"

#include <optional>
#include <utility>
#include <variant>

namespace platform {

template <typename T> class [[nodiscard]] SystemResult {
  public:
    SystemResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    SystemResult(SystemFailure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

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
    const SystemFailure& Failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, SystemFailure> state_;
};

// A call with nothing to return but success.
template <> class [[nodiscard]] SystemResult<void> {
  public:
    SystemResult() = default;
    SystemResult(SystemFailure failure) : failure_(std::move(failure)) {}

    bool HasValue() const { return !failure_.has_value(); }
    explicit operator bool() const { return HasValue(); }
    // Only on a result that has failed.
    const SystemFailure& Failure() const { return *failure_; }

  private:
    std::optional<SystemFailure> failure_;
};

using SystemStatus = SystemResult<void>;

} // namespace platform
