// The vendor's launch settings as the launcher carries them.
#pragma once

#include "formats/launch_settings.h"

#include <optional>

// The settings of the LAUNCH-SETTINGS resource, or nothing (silently) when the launcher carries
// none; each line that is ignored is traced. A launcher that carries them reports for end users
// from then on (MakeReportsForEndUsers).
std::optional<LaunchSettings> LoadLaunchSettings();
