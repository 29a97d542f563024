#include "platform/counter.h"

#include <time.h>

namespace platform {

// CLOCK_MONOTONIC in nanoseconds stands in for the performance counter.
bool QueryCounterFrequency(std::int64_t* frequency) {
    timespec probe;
    if (clock_gettime(CLOCK_MONOTONIC, &probe) != 0)
        return false;
    *frequency = 1000000000;
    return true;
}

std::int64_t QueryCounterValue() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace platform
