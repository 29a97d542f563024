#include "platform/instance_channel.h"

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <process.h>
#include <psapi.h>

namespace platform {
namespace {

HANDLE instanceMutex = nullptr; // kept until the process ends: its existence marks the instance
HandOffReceiver serving{};      // set before the receiver thread starts, never changed after
const char* receiverClassName = nullptr;
HWND foundAppWindow = nullptr;
ExecutableNameMatch appNameMatches = nullptr;
const void* appNameContext = nullptr;

constexpr DWORD kQueryAndReadAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x0410
constexpr DWORD kProcessIdBufferBytes = 4096;

// The hidden receiver answers WM_COPYDATA (TRUE: handed to the handler). Any process of the
// session can send it messages, so it never lets one close it: the receiver must live as long
// as the instance.
LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA:
        break;
    case WM_CLOSE:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy == nullptr) {
        serving.onHandOff(serving.context, nullptr);
    } else {
        const InstanceMessage received{copy->dwData, copy->cbData, copy->lpData};
        serving.onHandOff(serving.context, &received);
    }
    return TRUE;
}

void RegisterInstanceWindowClass(const char* name) {
    // The class keeps a pointer to its name until it is unregistered, which it never is.
    static std::wstring className;
    className = Wide(name);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = InstanceWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className.c_str();
    RegisterClassExW(&windowClass);
}

// Runs the receiver's message loop; returns the quit message's value.
unsigned RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL fetched = GetMessageW(&message, nullptr, 0, 0);
        // Nothing of ours posts WM_QUIT; one posted from outside must not end the receiver.
        if (fetched == 0)
            continue;
        if (fetched == -1) {
            serving.onFetchError(serving.context, GetLastError());
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<unsigned>(message.wParam);
}

// The receiver thread: the hidden window of the registered class and its message loop.
unsigned __stdcall InstanceWindowThread(void*) {
    HWND window = CreateWindowExW(0, Wide(receiverClassName).c_str(), L"", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    serving.onReady(serving.context, reinterpret_cast<InstanceWindow>(window));
    if (window == nullptr)
        return 0;
    ShowWindow(window, SW_HIDE);
    const unsigned quitValue = RunMessageLoop();
    serving.onStopped(serving.context);
    return quitValue;
}

// The file name of the main module of the process, in UTF-8. Only the
// first 1024 processes the system lists are looked at.
bool GetProcessModuleName(DWORD processId, std::string* name) {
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
        wchar_t baseName[MAX_PATH] = L"";
        if (EnumProcessModules(process, &firstModule, sizeof firstModule, &needed) &&
            GetModuleBaseNameW(process, firstModule, baseName, MAX_PATH) != 0) {
            *name = Narrow(baseName);
            named = true;
        }
        CloseHandle(process);
        if (named)
            return true;
    }
    return false;
}

BOOL CALLBACK EnumAppWindowProc(HWND window, LPARAM) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // This launcher runs the same executable; its own windows are not the application's.
    if (processId == GetCurrentProcessId())
        return TRUE;
    std::string name;
    if (!GetProcessModuleName(processId, &name) || !appNameMatches(name.c_str(), appNameContext))
        return TRUE;
    foundAppWindow = window;
    return FALSE;
}

} // namespace

InstancePlace GetInstancePlace() {
    // The names live in the session's own namespace and on its desktop: no folder to choose.
    return {};
}

InstanceClaim ClaimInstanceName(const char* name, ClaimPolicy policy) {
    if (instanceMutex == nullptr) {
        // Create or open in one step: of two launchers started together exactly one creates
        // the mutex, and owns it from the start. The owning thread lives as long as the instance,
        // so the mutex is abandoned (not merely left behind) when the instance ends.
        instanceMutex = CreateMutexW(nullptr, TRUE, Wide(name).c_str());
        const DWORD error = GetLastError();
        if (instanceMutex == nullptr)
            // A mutex of that name that this user may not open belongs to a running instance.
            return error == ERROR_ACCESS_DENIED ? InstanceClaim::kHeldByOther
                                                : InstanceClaim::kNotClaimable;
        if (error != ERROR_ALREADY_EXISTS)
            return InstanceClaim::kClaimed;
    }
    switch (WaitForSingleObject(instanceMutex, 0)) {
    case WAIT_ABANDONED:
        return InstanceClaim::kClaimed; // the instance that owned it has ended
    case WAIT_OBJECT_0:
        // Nobody owned it: a launcher that does not own its mutex may still be running (its
        // receiver not yet made); only after hand-offs failed for a while is it taken over.
        if (policy == ClaimPolicy::kTakeOverEnded)
            return InstanceClaim::kClaimed;
        ReleaseMutex(instanceMutex);
        return InstanceClaim::kHeldByOther;
    default:
        return InstanceClaim::kHeldByOther;
    }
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
    return reinterpret_cast<InstanceWindow>(FindWindowW(Wide(name).c_str(), nullptr));
}

bool IsInstanceReceiverAlive(InstanceWindow window) {
    return IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

bool HandOff(InstanceWindow window, const InstanceMessage& message) {
    COPYDATASTRUCT copy{};
    copy.dwData = message.tag;
    copy.cbData = message.size;
    copy.lpData = const_cast<void*>(message.data);
    HWND target = reinterpret_cast<HWND>(window);
    // A receiver answers TRUE; one of a launcher that answers 0 has taken the record as well,
    // unless the send itself failed (the window went away first).
    SetLastError(ERROR_SUCCESS);
    const LRESULT answer = SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(target),
                                        reinterpret_cast<LPARAM>(&copy));
    return answer != 0 || GetLastError() == ERROR_SUCCESS;
}

InstanceWindow FindWindowOfExecutable(ExecutableNameMatch matches, const void* context) {
    foundAppWindow = nullptr;
    appNameMatches = matches;
    appNameContext = context;
    EnumWindows(EnumAppWindowProc, 0);
    return reinterpret_cast<InstanceWindow>(foundAppWindow);
}

void ActivateWindow(InstanceWindow window) {
    SetForegroundWindow(reinterpret_cast<HWND>(window));
}

} // namespace platform
