#pragma once

#include <cstdint>

namespace platform {

// Ticks per second of the high-resolution counter; false when the system has no such counter.
bool QueryCounterFrequency(std::int64_t* frequency);
std::int64_t QueryCounterValue();

} // namespace platform
