// The length the runtime search allows its paths. A runtime home, a VM library path or a
// registry value longer than that is taken as one that does not exist, as this launcher always
// has (vendors and tests rely on it: a runtime beside a launcher of 1100 characters is not
// found).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxRuntimePathLength = 1023;

// The pieces one after another, or nothing when the result is longer than maxLength bytes.
std::optional<std::string> ComposePath(std::initializer_list<std::string_view> pieces,
                                       std::size_t maxLength = kMaxRuntimePathLength);
