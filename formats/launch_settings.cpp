#include "formats/launch_settings.h"

#include <algorithm>
#include <charconv>

namespace {

using Refusal = std::optional<std::string>;

template <bool LaunchSettings::*flag> Refusal SetFlag(LaunchSettings& settings, std::string_view) {
    settings.*flag = true;
    return std::nullopt;
}

template <std::optional<std::string> LaunchSettings::*text>
Refusal SetText(LaunchSettings& settings, std::string_view value) {
    settings.*text = std::string(value);
    return std::nullopt;
}

std::string Quoted(std::string_view value) {
    std::string text = "'";
    text += value;
    text += '\'';
    return text;
}

std::optional<int> FeatureVersion(std::string_view text) {
    int version = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || version < 1)
        return std::nullopt;
    return version;
}

Refusal SetJavaVersion(LaunchSettings& settings, std::string_view value) {
    const std::size_t dots = value.find("..");
    std::optional<int> minimum = FeatureVersion(value.substr(0, dots));
    std::optional<int> maximum;
    if (dots != std::string_view::npos) {
        maximum = FeatureVersion(value.substr(dots + 2));
        if (!maximum)
            minimum.reset();
    }
    if (!minimum)
        return Quoted(value) + " is not MIN or MIN..MAX (feature versions, as 17..21)";
    if (maximum && *maximum < *minimum)
        return Quoted(value) + " ends below its start";
    settings.javaVersion = JavaVersionRange{*minimum, maximum};
    return std::nullopt;
}

Refusal SetDownloadUrl(LaunchSettings& settings, std::string_view value) {
    constexpr std::string_view kScheme = "https://";
    const bool blankOrControl = std::any_of(value.begin(), value.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    if (!value.starts_with(kScheme) || value.size() == kScheme.size() || blankOrControl)
        return Quoted(value) + " is not an https:// address";
    settings.downloadUrl = std::string(value);
    return std::nullopt;
}

// Up to an hour: longer is no splash screen but a window that the user cannot close.
Refusal SetSplashTimeout(LaunchSettings& settings, std::string_view value) {
    int seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() ||
        seconds < 1 || seconds > 3600)
        return Quoted(value) + " is not a number of seconds from 1 to 3600";
    settings.splashTimeoutSeconds = seconds;
    return std::nullopt;
}

constexpr LaunchSettingRow kRows[] = {
    {"quiet", "", "no banner, notices or status lines; errors as ever",
     SetFlag<&LaunchSettings::quiet>},
    {"pass-arguments", "", "every word after the program name goes to main untouched",
     SetFlag<&LaunchSettings::passArguments>},
    {"no-jar", "", "run the class path in place: no cache file, nothing written",
     SetFlag<&LaunchSettings::noJar>},
    {"find-installed-java", "", "also search installed runtimes, JAVA_HOME and PATH",
     SetFlag<&LaunchSettings::findInstalledJava>},
    {"java-version", "MIN[..MAX]", "the Java feature versions the application runs on",
     SetJavaVersion},
    {"no-java-message", "TEXT", "the vendor's text when no Java is found",
     SetText<&LaunchSettings::noJavaMessage>},
    {"download-url", "URL", "where to get Java (https), shown when none is found", SetDownloadUrl},
    {"options-file", "", "VM options from <name>.vmoptions beside the executable",
     SetFlag<&LaunchSettings::optionsFile>},
    {"class-data-archive", "",
     "the VM keeps an archive of the application's classes in the user's own cache folder (Java 13 "
     "and later)",
     SetFlag<&LaunchSettings::classDataArchive>},
    {"splash-timeout", "SECONDS",
     "the splash picture (--splash) closes after SECONDS at the latest (default 60)",
     SetSplashTimeout},
};

std::string Unescape(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (value[i] == '\\' && (next == 'n' || next == '\\')) {
            text += next == 'n' ? '\n' : '\\';
            ++i;
        } else {
            text += value[i];
        }
    }
    return text;
}

std::string Escape(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

// Calls take(line) for every line that is not empty.
template <typename Take> void ForEachLine(std::string_view text, Take take) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty())
            take(line);
    }
}

// The reason a line is ignored, or nothing when it was taken.
Refusal ApplyLine(LaunchSettings& settings, std::string_view line) {
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    const LaunchSettingRow* row = FindLaunchSetting(name);
    if (!row)
        return "unknown launch setting " + Quoted(name);
    const bool hasValue = equals != std::string_view::npos;
    if (hasValue != row->TakesValue())
        return "launch setting " + Quoted(name) + (hasValue ? " takes no value" : " needs a value");
    const std::string value = hasValue ? Unescape(line.substr(equals + 1)) : std::string();
    if (Refusal refusal = row->apply(settings, value))
        return "launch setting " + Quoted(name) + ": " + *refusal;
    return std::nullopt;
}

} // namespace

std::span<const LaunchSettingRow> LaunchSettingRows() {
    return kRows;
}

const LaunchSettingRow* FindLaunchSetting(std::string_view name) {
    for (const LaunchSettingRow& row : kRows)
        if (row.name == name)
            return &row;
    return nullptr;
}

LaunchSettingsReading ReadLaunchSettings(std::string_view text) {
    LaunchSettingsReading reading;
    ForEachLine(text, [&](std::string_view line) {
        if (Refusal refusal = ApplyLine(reading.settings, line))
            reading.ignored.push_back(std::move(*refusal));
    });
    return reading;
}

std::vector<LaunchSettingLine> ReadLaunchSettingLines(std::string_view text) {
    std::vector<LaunchSettingLine> lines;
    ForEachLine(text.substr(0, text.find('\0')), [&](std::string_view line) {
        const std::size_t equals = line.find('=');
        LaunchSettingLine read{std::string(line.substr(0, equals)), std::nullopt};
        if (equals != std::string_view::npos)
            read.value = Unescape(line.substr(equals + 1));
        lines.push_back(std::move(read));
    });
    return lines;
}

std::string FormatLaunchSettings(const std::vector<LaunchSettingLine>& lines) {
    std::string text;
    for (const LaunchSettingLine& line : lines) {
        text += line.name;
        if (line.value) {
            text += '=';
            text += Escape(*line.value);
        }
        text += '\n';
    }
    return text;
}
