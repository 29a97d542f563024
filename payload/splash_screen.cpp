#include "payload/splash_screen.h"

#include "core/diagnostics.h"
#include "formats/catalogue_types.h"
#include "payload/own_resource.h"
#include "platform/splash_window.h"

SplashStart StartSplashScreen(const LaunchSettings& settings) {
    constexpr const CatalogueType& kSplash = CatalogueTypeNamed("SPLASH");
    const platform::OwnResource picture =
        FindCarriedResource(std::string(kSplash.type).c_str(), ResourceIdName(kSplash).c_str());
    if (picture.data == nullptr || picture.size == 0)
        return {};
    if (!platform::SplashWindowsExist()) {
        Trace("Ignoring the splash picture: this launcher opens no windows\n");
        return {.carried = true};
    }
    const platform::SplashRequest request{
        .picture = picture.data,
        .size = picture.size,
        .timeoutMs = static_cast<std::uint32_t>(settings.splashTimeoutSeconds) * 1000u,
    };
    if (!platform::ShowSplashWindow(request)) {
        Trace("Could not start the splash picture's thread\n");
        return {.carried = true};
    }
    Trace("Showing the splash picture (%u bytes, at most %d s)\n",
          static_cast<unsigned>(picture.size), settings.splashTimeoutSeconds);
    return {.carried = true, .shown = true};
}

void CloseSplashScreen() {
    platform::CloseSplashWindow();
}
