// The LAUNCH-SETTINGS text (a resource of the catalogue): what a vendor chose at packing time for
// how the launcher behaves.
//
// UTF-8, one setting a line, "name" or "name=value", LF line ends. In a value a line break is
// written "\n" and a backslash "\\". A launcher without the resource behaves as it always has; a
// name this launcher does not know is ignored, so older launchers accept newer texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Feature versions of Java ("17", "17..21"); no maximum means any newer one.
struct JavaVersionRange {
    int minimum = 0;
    std::optional<int> maximum;
    bool operator==(const JavaVersionRange&) const = default;
};

struct LaunchSettings {
    bool quiet = false;         // no banner, no notices, no status lines; errors as ever
    bool passArguments = false; // every word after the program name goes to main untouched
    bool noJar = false;         // the class path runs in place: no cache file
    bool findInstalledJava = false;
    std::optional<JavaVersionRange> javaVersion;
    std::optional<std::string> noJavaMessage;
    std::optional<std::string> downloadUrl;
    bool optionsFile = false;
    bool classDataArchive = false;
    // How long the SPLASH picture stays at most, in seconds, when the application shows no
    // window of its own and does not close it.
    int splashTimeoutSeconds = 60;
    bool operator==(const LaunchSettings&) const = default;
};

// One row of the settings table. Adding a setting is adding a row (launch_settings.cpp); the
// packer offers every row as the option "--<name>".
struct LaunchSettingRow {
    std::string_view name;
    std::string_view valueName; // empty for a setting without value, else the value's name in usage
    std::string_view help;
    // Stores a value in the settings; returns the reason when the value is not one it takes.
    std::optional<std::string> (*apply)(LaunchSettings& settings, std::string_view value);
    bool TakesValue() const { return !valueName.empty(); }
};

std::span<const LaunchSettingRow> LaunchSettingRows();
const LaunchSettingRow* FindLaunchSetting(std::string_view name);

struct LaunchSettingsReading {
    LaunchSettings settings;
    // One text per line that was ignored (an unknown name, a value that does not fit), for the
    // trace of the launcher and the refusals of the packer.
    std::vector<std::string> ignored;
};

LaunchSettingsReading ReadLaunchSettings(std::string_view text);

struct LaunchSettingLine {
    std::string name;
    std::optional<std::string> value;
};

// The lines of a resource text as they stand (names unchecked, values unescaped), up to the
// text's first NUL byte; empty lines are skipped.
std::vector<LaunchSettingLine> ReadLaunchSettingLines(std::string_view text);

// The resource text for the given lines, values escaped; the lines keep their order.
std::string FormatLaunchSettings(const std::vector<LaunchSettingLine>& lines);
