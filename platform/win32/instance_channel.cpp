#include "platform/instance_channel.h"

#include <windows.h>
#include <process.h>
#include <psapi.h>

namespace platform {
namespace {

HANDLE instanceMutex = nullptr; // kept until the process ends: its existence marks the instance
InstanceMessageHandler messageHandler = nullptr;
unsigned (*threadBody)(void*) = nullptr;
HWND foundAppWindow = nullptr;

constexpr DWORD kQueryAndReadAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x0410
constexpr DWORD kProcessIdBufferBytes = 4096;

LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (messageHandler != nullptr) {
        if (copy == nullptr) {
            messageHandler(nullptr);
        } else {
            const InstanceMessage received{copy->dwData, copy->cbData, copy->lpData};
            messageHandler(&received);
        }
    }
    return 0;
}

unsigned __stdcall InstanceThreadStart(void* parameter) {
    return threadBody(parameter);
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

MutexOpenResult OpenInstanceMutex(const char* name) {
    instanceMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (instanceMutex != nullptr)
        return MutexOpenResult::kOpened;
    return GetLastError() == ERROR_ACCESS_DENIED ? MutexOpenResult::kAccessDenied
                                                 : MutexOpenResult::kAbsent;
}

MutexCreateResult CreateInstanceMutex(const char* name) {
    instanceMutex = CreateMutexA(nullptr, FALSE, name);
    const DWORD error = GetLastError();
    if (instanceMutex != nullptr)
        return error == ERROR_ALREADY_EXISTS ? MutexCreateResult::kAlreadyExists
                                             : MutexCreateResult::kCreated;
    // A mutex of that name that this user may not open belongs to a running instance too.
    return error == ERROR_ACCESS_DENIED ? MutexCreateResult::kAlreadyExists
                                        : MutexCreateResult::kFailed;
}

void RegisterInstanceWindowClass(const char* name, InstanceMessageHandler handler) {
    messageHandler = handler;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = InstanceWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

bool StartInstanceThread(unsigned (*body)(void*)) {
    threadBody = body;
    const std::uintptr_t thread =
        _beginthreadex(nullptr, 0, InstanceThreadStart, nullptr, 0, nullptr);
    if (thread == 0)
        return false;
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

void AbandonInstanceReceiver() {
    // Nothing to release: without the thread no window exists, so no launcher finds one.
}

InstanceWindow CreateInstanceWindow(const char* name) {
    HWND window = CreateWindowExA(0, name, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    return reinterpret_cast<InstanceWindow>(window);
}

void HideInstanceWindow(InstanceWindow window) {
    ShowWindow(reinterpret_cast<HWND>(window), SW_HIDE);
}

unsigned RunInstanceMessageLoop(InstanceFetchErrorHandler onFetchError) {
    MSG message{};
    for (;;) {
        const BOOL fetched = GetMessageA(&message, nullptr, 0, 0);
        if (fetched == 0)
            break;
        if (fetched == -1) {
            onFetchError(GetLastError());
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<unsigned>(message.wParam);
}

InstanceWindow FindInstanceWindow(const char* name) {
    return reinterpret_cast<InstanceWindow>(FindWindowA(name, nullptr));
}

bool IsInstanceWindow(InstanceWindow window) {
    return IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

void SendInstanceMessage(InstanceWindow window, const InstanceMessage& message) {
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
