#include "platform/instance_channel.h"

#include <windows.h>
#include <process.h>
#include <psapi.h>

namespace platform {
namespace {

HANDLE instanceMutex = nullptr; // kept until the process ends: its existence marks the instance
HandOffReceiver serving{};      // set before the receiver thread starts, never changed after
const char* receiverClassName = nullptr;
HWND foundAppWindow = nullptr;

constexpr DWORD kQueryAndReadAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x0410
constexpr DWORD kProcessIdBufferBytes = 4096;

LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy == nullptr) {
        serving.onHandOff(nullptr);
    } else {
        const InstanceMessage received{copy->dwData, copy->cbData, copy->lpData};
        serving.onHandOff(&received);
    }
    return 0;
}

void RegisterInstanceWindowClass(const char* name) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = InstanceWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

// Runs the receiver's message loop; returns the quit message's value.
unsigned RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL fetched = GetMessageA(&message, nullptr, 0, 0);
        if (fetched == 0)
            break;
        if (fetched == -1) {
            serving.onFetchError(GetLastError());
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<unsigned>(message.wParam);
}

// The receiver thread: the hidden window of the registered class and its message loop.
unsigned __stdcall InstanceWindowThread(void*) {
    HWND window = CreateWindowExA(0, receiverClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    serving.onReady(reinterpret_cast<InstanceWindow>(window));
    if (window == nullptr)
        return 0;
    ShowWindow(window, SW_HIDE);
    const unsigned quitValue = RunMessageLoop();
    serving.onStopped();
    return quitValue;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    }
    return *a == *b;
}

// The file name of the main module of the process, into a buffer of MAX_PATH bytes. Only the
// first 1024 processes the system lists are looked at.
bool GetProcessModuleName(DWORD processId, char* name) {
    DWORD ids[kProcessIdBufferBytes / sizeof(DWORD)];
    DWORD filled = 0;
    if (!EnumProcesses(ids, sizeof ids, &filled))
        return false;
    for (DWORD i = 0; i < filled / sizeof(DWORD); ++i) {
        if (ids[i] != processId)
            continue;
        HANDLE process = OpenProcess(kQueryAndReadAccess, FALSE, ids[i]);
        if (process == nullptr)
            continue;
        HMODULE firstModule = nullptr;
        DWORD needed = 0;
        bool named = false;
        char baseName[MAX_PATH] = "";
        if (EnumProcessModules(process, &firstModule, sizeof firstModule, &needed) &&
            GetModuleBaseNameA(process, firstModule, baseName, MAX_PATH) != 0) {
            lstrcpynA(name, baseName, MAX_PATH);
            named = true;
        }
        CloseHandle(process);
        if (named)
            return true;
    }
    return false;
}

BOOL CALLBACK EnumAppWindowProc(HWND window, LPARAM fileName) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char name[MAX_PATH];
    if (!GetProcessModuleName(processId, name) ||
        !EqualIgnoringAsciiCase(name, reinterpret_cast<const char*>(fileName)))
        return TRUE;
    foundAppWindow = window;
    return FALSE;
}

} // namespace

InstanceClaim ClaimInstanceName(const char* name) {
    instanceMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (instanceMutex != nullptr || GetLastError() == ERROR_ACCESS_DENIED)
        return InstanceClaim::kHeldByOther;
    // Another launcher may have made the name since it was looked for: then that one is first.
    instanceMutex = CreateMutexA(nullptr, FALSE, name);
    const DWORD error = GetLastError();
    if (instanceMutex != nullptr)
        return error == ERROR_ALREADY_EXISTS ? InstanceClaim::kHeldByOther
                                             : InstanceClaim::kClaimed;
    // A mutex of that name that this user may not open belongs to a running instance too.
    return error == ERROR_ACCESS_DENIED ? InstanceClaim::kHeldByOther
                                        : InstanceClaim::kNotClaimable;
}

bool ServeHandOffs(const char* name, const HandOffReceiver& receiver) {
    serving = receiver;
    receiverClassName = name;
    RegisterInstanceWindowClass(name);
    const std::uintptr_t thread =
        _beginthreadex(nullptr, 0, InstanceWindowThread, nullptr, 0, nullptr);
    // Without the thread no window exists, so no launcher finds one: nothing to let go.
    if (thread == 0)
        return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

InstanceWindow FindInstanceReceiver(const char* name) {
    return reinterpret_cast<InstanceWindow>(FindWindowA(name, nullptr));
}

bool IsInstanceReceiverAlive(InstanceWindow window) {
    return IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

void HandOff(InstanceWindow window, const InstanceMessage& message) {
    COPYDATASTRUCT copy{};
    copy.dwData = message.tag;
    copy.cbData = message.size;
    copy.lpData = const_cast<void*>(message.data);
    HWND target = reinterpret_cast<HWND>(window);
    SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(target),
                 reinterpret_cast<LPARAM>(&copy));
}

InstanceWindow FindWindowOfExecutable(const char* fileName) {
    foundAppWindow = nullptr;
    EnumWindows(EnumAppWindowProc, reinterpret_cast<LPARAM>(fileName));
    return reinterpret_cast<InstanceWindow>(foundAppWindow);
}

void ActivateWindow(InstanceWindow window) {
    SetForegroundWindow(reinterpret_cast<HWND>(window));
}

} // namespace platform
