#include "platform/process.h"
#include "platform/update_client_path.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

bool StartProcess(const char* program, const std::string& commandLine, ChildProcess* child) {
    std::wstring line = Wide(commandLine); // CreateProcessW may write into the line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(FileCallPath(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &started))
        return false;
    child->process = reinterpret_cast<std::intptr_t>(started.hProcess);
    child->thread = reinterpret_cast<std::intptr_t>(started.hThread);
    return true;
}

bool WaitForExitCode(const ChildProcess& child, std::uint32_t* exitCode) {
    HANDLE process = reinterpret_cast<HANDLE>(child.process);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        return false;
    *exitCode = code;
    return true;
}

void ReleaseProcess(ChildProcess* child) {
    if (child->process != 0)
        CloseHandle(reinterpret_cast<HANDLE>(child->process));
    if (child->thread != 0)
        CloseHandle(reinterpret_cast<HANDLE>(child->thread));
    *child = ChildProcess{};
}

std::string UpdateClientPath() {
    return "c:\\Program Files (x86)\\Larkspire\\Larkrun_d.exe";
}

} // namespace platform
