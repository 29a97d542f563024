#include "platform/system_info.h"

#include <windows.h>

namespace platform {

int NativeProcessorArchitecture() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture;
}

Wow64Query QueryRunningUnderWow64(int* answer) {
    *answer = 0;
    // Looked up at run time: systems before 64-bit Windows lack the entry point.
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto isWow64Process = kernel ? reinterpret_cast<IsWow64ProcessFunction>(reinterpret_cast<void*>(
                                       GetProcAddress(kernel, "IsWow64Process")))
                                 : nullptr;
    if (isWow64Process == nullptr)
        return Wow64Query::kUnsupported;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64))
        return Wow64Query::kFailed;
    *answer = wow64 ? 1 : 0;
    return Wow64Query::kAnswered;
}

} // namespace platform
