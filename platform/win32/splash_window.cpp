#include "platform/splash_window.h"

#include <windows.h>

#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {
namespace {

// Written out here so that no import library has to provide them.
constexpr CLSID kWicImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr IID kIWicImagingFactory = {
    0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
constexpr GUID kPremultipliedBgra = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

constexpr UINT kCloseMessage = WM_APP + 1;
constexpr UINT_PTR kTimeoutTimer = 1;
constexpr UINT_PTR kWindowWatchTimer = 2;
constexpr UINT kWindowWatchMs = 50;
constexpr DWORD kCloseWaitMs = 5000;
constexpr const wchar_t* kWindowClass = L"WendmoorSplash";

// COM and the imaging component come from system32 when a picture is shown, so that a launcher
// without one loads nothing more than before.
struct Com {
    HMODULE library = nullptr;
    HRESULT(WINAPI* initialize)(void*, DWORD) = nullptr;
    void(WINAPI* uninitialize)() = nullptr;
    HRESULT(WINAPI* createInstance)(REFCLSID, IUnknown*, DWORD, REFIID, void**) = nullptr;

    bool Load() {
        library = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library)
            return false;
        initialize = reinterpret_cast<decltype(initialize)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoInitializeEx")));
        uninitialize = reinterpret_cast<decltype(uninitialize)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoUninitialize")));
        createInstance = reinterpret_cast<decltype(createInstance)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CoCreateInstance")));
        return initialize && uninitialize && createInstance;
    }
};

template <typename T> class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (pointer)
            pointer->Release();
    }
    T** Out() { return &pointer; }
    T* operator->() const { return pointer; }
    T* Get() const { return pointer; }

  private:
    T* pointer = nullptr;
};

struct SplashThreadState {
    SplashRequest request;
    std::atomic<bool> closeRequested{false};
    std::atomic<HWND> window{nullptr};
    HANDLE thread = nullptr;
    DWORD threadId = 0;
};

// The one picture of the process, for the closers that get no context (the VM's exit hook, the
// message boxes).
std::mutex splashGuard;
SplashThreadState* shownSplash = nullptr;

// Per-monitor awareness for this thread only, where the system has it: the monitor's own DPI
// then scales the picture, whatever the rest of the process chose.
void MakeThreadDpiAware() {
    using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto set = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    if (set && !set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

UINT MonitorDpi(HMONITOR monitor) {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const auto get = shcore ? reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
                                  GetProcAddress(shcore, "GetDpiForMonitor")))
                            : nullptr;
    UINT x = 0, y = 0;
    const bool found = get && SUCCEEDED(get(monitor, 0 /* effective DPI */, &x, &y)) && x != 0;
    if (shcore)
        FreeLibrary(shcore);
    if (found)
        return x;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

struct WindowSearch {
    HWND splash;
    DWORD process;
    bool found;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (window != search->splash && process == search->process && IsWindowVisible(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of this process other than the picture's own: the application's
// first window, which takes over from the picture.
bool ApplicationWindowShown(HWND splash) {
    WindowSearch search{splash, GetCurrentProcessId(), false};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

LRESULT CALLBACK SplashWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimeoutTimer || ApplicationWindowShown(window))
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The picture as premultiplied BGRA rows, scaled to width x height, in a DIB section.
HBITMAP DecodePicture(IWICImagingFactory* factory, const SplashRequest& request, HMONITOR monitor,
                      SIZE* size) {
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapDecoder> decoder;
    ComRef<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(request.picture)),
                                            static_cast<DWORD>(request.size))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out())))
        return nullptr;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0)
        return nullptr;

    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const UINT dpi = MonitorDpi(monitor);
    UINT scaledWidth = MulDiv(width, dpi, 96), scaledHeight = MulDiv(height, dpi, 96);
    // Never larger than the work area: the picture keeps its shape and stays whole on screen.
    const LONG roomX = info.rcWork.right - info.rcWork.left;
    const LONG roomY = info.rcWork.bottom - info.rcWork.top;
    if (roomX > 0 && roomY > 0 && (scaledWidth > UINT(roomX) || scaledHeight > UINT(roomY))) {
        const double fit = (std::min)(double(roomX) / scaledWidth, double(roomY) / scaledHeight);
        scaledWidth = (std::max)(1u, UINT(scaledWidth * fit));
        scaledHeight = (std::max)(1u, UINT(scaledHeight * fit));
    }

    IWICBitmapSource* source = frame.Get();
    ComRef<IWICBitmapScaler> scaler;
    if (scaledWidth != width || scaledHeight != height) {
        if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
            FAILED(scaler->Initialize(source, scaledWidth, scaledHeight,
                                      WICBitmapInterpolationModeFant)))
            return nullptr;
        source = scaler.Get();
    }
    ComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(source, kPremultipliedBgra, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return nullptr;

    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader.biSize = sizeof bitmapInfo.bmiHeader;
    bitmapInfo.bmiHeader.biWidth = static_cast<LONG>(scaledWidth);
    bitmapInfo.bmiHeader.biHeight = -static_cast<LONG>(scaledHeight); // rows from the top
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    const UINT stride = scaledWidth * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * scaledHeight,
                                     static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    size->cx = static_cast<LONG>(scaledWidth);
    size->cy = static_cast<LONG>(scaledHeight);
    return bitmap;
}

HWND CreateSplashWindow(HBITMAP bitmap, SIZE size, HMONITOR monitor) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = SplashWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32650)); // IDC_APPSTARTING
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass); // fails harmlessly when a former picture registered it

    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    POINT place{info.rcWork.left + (info.rcWork.right - info.rcWork.left - size.cx) / 2,
                info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - size.cy) / 2};
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP,
                                  place.x, place.y, size.cx, size.cy, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (!window)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ former = SelectObject(memory, bitmap);
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const bool drawn =
        UpdateLayeredWindow(window, screen, &place, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(memory, former);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!drawn) {
        DestroyWindow(window);
        return nullptr;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

void RunMessageLoop(SplashThreadState& state) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kCloseMessage) {
            if (HWND window = state.window.load())
                DestroyWindow(window); // posts the WM_QUIT that ends the loop
            else
                break;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

DWORD WINAPI SplashThread(void* parameter) {
    auto& state = *static_cast<SplashThreadState*>(parameter);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the queue that takes the close request
    if (state.closeRequested)
        return 0;
    MakeThreadDpiAware();
    Com com;
    if (!com.Load() || FAILED(com.initialize(nullptr, COINIT_APARTMENTTHREADED)))
        return 0;
    {
        POINT pointer{0, 0};
        GetCursorPos(&pointer);
        HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
        ComRef<IWICImagingFactory> factory;
        HBITMAP bitmap = nullptr;
        SIZE size{};
        if (SUCCEEDED(com.createInstance(kWicImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         kIWicImagingFactory,
                                         reinterpret_cast<void**>(factory.Out()))))
            bitmap = DecodePicture(factory.Get(), state.request, monitor, &size);
        HWND window =
            bitmap && !state.closeRequested ? CreateSplashWindow(bitmap, size, monitor) : nullptr;
        if (window) {
            state.window = window;
            SetTimer(window, kTimeoutTimer, state.request.timeoutMs, nullptr);
            SetTimer(window, kWindowWatchTimer, kWindowWatchMs, nullptr);
            if (state.closeRequested) // asked while the window was made: the post may be lost
                DestroyWindow(window);
            RunMessageLoop(state);
            state.window = nullptr;
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    com.uninitialize();
    return 0;
}

} // namespace

bool SplashWindowsExist() {
    return true;
}

bool ShowSplashWindow(const SplashRequest& request) {
    const std::lock_guard lock(splashGuard);
    if (shownSplash || !request.picture || request.size == 0)
        return false;
    auto* state = new SplashThreadState{};
    state->request = request;
    state->thread = CreateThread(nullptr, 0, SplashThread, state, 0, &state->threadId);
    if (!state->thread) {
        delete state;
        return false;
    }
    shownSplash = state;
    return true;
}

void CloseSplashWindow() {
    const std::lock_guard lock(splashGuard);
    SplashThreadState* state = shownSplash;
    if (!state)
        return;
    state->closeRequested = true;
    PostThreadMessageW(state->threadId, kCloseMessage, 0, 0);
    // The close waits for the window to be gone, so that a message box that follows is seen.
    if (WaitForSingleObject(state->thread, kCloseWaitMs) != WAIT_OBJECT_0)
        if (HWND window = state->window.load())
            ShowWindowAsync(window, SW_HIDE);
    const bool ended = WaitForSingleObject(state->thread, 0) == WAIT_OBJECT_0;
    CloseHandle(state->thread);
    shownSplash = nullptr;
    // A thread that did not end in time keeps its state: it may still read it.
    if (ended)
        delete state;
}

} // namespace platform
