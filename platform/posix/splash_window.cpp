#include "platform/splash_window.h"

namespace platform {

bool SplashWindowsExist() {
    return false;
}

// The Linux launcher serves command-line tools: it opens no windows.
bool ShowSplashWindow(const SplashRequest&) {
    return false;
}

void CloseSplashWindow() {}

} // namespace platform
