#include "payload/launch_settings_resource.h"

#include "core/diagnostics.h"
#include "formats/catalogue_types.h"
#include "payload/own_resource.h"

#include <string>
#include <string_view>

std::optional<LaunchSettings> LoadLaunchSettings() {
    static constexpr const CatalogueType& kLaunchSettings = CatalogueTypeNamed("LAUNCH-SETTINGS");
    const std::string typeName(kLaunchSettings.type);
    const platform::OwnResource resource =
        FindCarriedResource(typeName.c_str(), ResourceIdName(kLaunchSettings).c_str());
    if (resource.data == nullptr)
        return std::nullopt;
    std::string_view text(static_cast<const char*>(resource.data), resource.size);
    text = text.substr(0, text.find('\0'));
    // A launcher that carries settings is one a vendor ships to end users: its failures are
    // reported in their words from the first report on.
    MakeReportsForEndUsers(true);
    LaunchSettingsReading reading = ReadLaunchSettings(text);
    for (const std::string& ignored : reading.ignored)
        Trace("Ignoring %s\n", ignored.c_str());
    return reading.settings;
}
