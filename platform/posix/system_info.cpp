/*
 * Reports the architecture the program was built for, fixed at compile time, and that the Wow64
 * question is unsupported here.
 */
#include "platform/system_info.h"

namespace platform {

int NativeProcessorArchitecture() {
#if defined(__x86_64__)
    return kProcessorArchitectureX64;
#elif defined(__i386__)
    return kProcessorArchitectureX86;
#else
    return kProcessorArchitectureUnknown;
#endif
}

Wow64Query QueryRunningUnderWow64(int* answer) {
    *answer = 0;
    return Wow64Query::kUnsupported;
}

} // namespace platform
