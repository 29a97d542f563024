#include "platform/process.h"
#include "platform/update_client_path.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

SystemResult<ChildProcess> StartProcess(const char* program, const std::string& commandLine) {
    std::wstring line = Wide(commandLine); // CreateProcessW may write into the line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(FileCallPath(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &started))
        return LastSystemFailure();
    ChildProcess child;
    child.process = OwnedProcessHandle(reinterpret_cast<std::intptr_t>(started.hProcess));
    child.thread = OwnedProcessHandle(reinterpret_cast<std::intptr_t>(started.hThread));
    return child;
}

SystemResult<std::uint32_t> WaitForExitCode(const ChildProcess& child) {
    HANDLE process = reinterpret_cast<HANDLE>(child.process.Get());
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        return LastSystemFailure();
    return static_cast<std::uint32_t>(code);
}

void CloseProcessHandle(std::intptr_t handle) {
    if (handle != 0)
        CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::string UpdateClientPath() {
    return "c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe";
}

} // namespace platform
