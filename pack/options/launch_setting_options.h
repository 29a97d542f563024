// The launch settings of a packer command line: every row of the settings table is the option
// "--<name>", checked by the launcher's own reader, written as one LAUNCH-SETTINGS text.
#pragma once

#include "formats/launch_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The setting that the option word "--<name>" chooses, or null.
const LaunchSettingRow* FindLaunchSettingOption(std::string_view word);

// Adds a chosen setting. Throws PackError for a value the launcher would ignore, or for a value
// setting given twice with different values (a switch given twice counts once).
void ChooseLaunchSetting(std::vector<LaunchSettingLine>& chosen, const LaunchSettingRow& row,
                         std::optional<std::string> value);

bool IsChosen(const std::vector<LaunchSettingLine>& chosen, std::string_view name);

// The LAUNCH-SETTINGS text, in the table's order whatever the order of the options, so that the
// same options give the same bytes.
std::string LaunchSettingsText(const std::vector<LaunchSettingLine>& chosen);

// The usage lines of the settings options, in the column of the other options.
std::string LaunchSettingUsage();
