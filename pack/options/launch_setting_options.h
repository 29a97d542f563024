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

// The settings of a launcher packed again: those LAUNCHER carries that the command line neither
// names nor removes, those it names (in the table's order), then carried lines of names this
// packer does not know (a newer launcher's), as they were. Throws PackError for a name both
// chosen and removed, or removed that is neither a setting nor carried.
struct MergedLaunchSettings {
    std::string text;              // the LAUNCH-SETTINGS text; empty: no settings are left
    std::vector<std::string> kept; // the carried settings that stay, by name
};
MergedLaunchSettings MergeLaunchSettings(const std::vector<LaunchSettingLine>& carried,
                                         const std::vector<LaunchSettingLine>& chosen,
                                         const std::vector<std::string>& removed);

// The usage lines of the settings options, in the column of the other options.
std::string LaunchSettingUsage();
