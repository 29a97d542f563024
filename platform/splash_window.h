// A picture shown in a window of its own while a program starts: its own thread and message
// loop, so that nothing of the start waits for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct SplashRequest {
    const void* picture = nullptr; // PNG or BMP bytes; they must stay valid until it is closed
    std::size_t size = 0;
    std::uint32_t timeoutMs = 60000;
};

// Whether the system has windows to show a picture in (false for the POSIX launcher, which
// serves command-line tools).
bool SplashWindowsExist();

// Starts showing the picture: centred on the monitor that holds the mouse pointer, scaled for
// that monitor's DPI. It closes itself after the timeout and when the process shows a visible
// top-level window of its own. False where the system has no windows or it cannot start (it
// is then shown nowhere). One picture a process at a time.
bool ShowSplashWindow(const SplashRequest& request);

// Closes the picture and returns once it is gone from the screen; nothing when none is shown.
// Safe from any thread, any number of times. The message boxes of the platform call it first,
// so that no box opens behind it.
void CloseSplashWindow();

} // namespace platform
