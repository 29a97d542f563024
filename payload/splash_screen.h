// The vendor's splash picture (the SPLASH resource): shown from the start of a launch until the
// application takes over, where the system has windows.
#pragma once

#include "formats/launch_settings.h"

struct SplashStart {
    bool carried = false; // the launcher carries a picture (wendmoor.Splash is then defined)
    bool shown = false;   // it is being shown
};

// Starts showing the picture the launcher carries. Without the resource nothing happens; where
// the system has no windows the picture is ignored with a trace line.
SplashStart StartSplashScreen(const LaunchSettings& settings);

// Closes the picture and returns once it is gone; nothing when none is shown. Any thread.
void CloseSplashScreen();

// Closes the picture when the launch ends, however it ends.
class SplashScreenScope {
  public:
    SplashScreenScope() = default;
    ~SplashScreenScope() { CloseSplashScreen(); }
    SplashScreenScope(const SplashScreenScope&) = delete;
    SplashScreenScope& operator=(const SplashScreenScope&) = delete;
};
