#include "platform/counter.h"

#include <windows.h>

namespace platform {

bool QueryCounterFrequency(std::int64_t* frequency) {
    LARGE_INTEGER value;
    if (!QueryPerformanceFrequency(&value))
        return false;
    *frequency = value.QuadPart;
    return true;
}

std::int64_t QueryCounterValue() {
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

} // namespace platform
