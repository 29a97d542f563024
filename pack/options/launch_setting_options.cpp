#include "pack/options/launch_setting_options.h"

#include "pack/launcher_format.h"

#include <algorithm>

const LaunchSettingRow* FindLaunchSettingOption(std::string_view word) {
    return word.starts_with("--") ? FindLaunchSetting(word.substr(2)) : nullptr;
}

bool IsChosen(const std::vector<LaunchSettingLine>& chosen, std::string_view name) {
    return std::any_of(chosen.begin(), chosen.end(),
                       [&](const LaunchSettingLine& line) { return line.name == name; });
}

void ChooseLaunchSetting(std::vector<LaunchSettingLine>& chosen, const LaunchSettingRow& row,
                         std::optional<std::string> value) {
    const std::string option = "--" + std::string(row.name);
    const auto known =
        std::find_if(chosen.begin(), chosen.end(),
                     [&](const LaunchSettingLine& line) { return line.name == row.name; });
    if (known != chosen.end()) {
        if (known->value != value)
            throw PackError(option + " is given twice");
        return;
    }
    LaunchSettings probe;
    if (value)
        if (std::optional<std::string> refusal = row.apply(probe, *value))
            throw PackError(option + ": " + *refusal);
    chosen.push_back({std::string(row.name), std::move(value)});
}

std::string LaunchSettingsText(const std::vector<LaunchSettingLine>& chosen) {
    std::vector<LaunchSettingLine> lines;
    for (const LaunchSettingRow& row : LaunchSettingRows())
        for (const LaunchSettingLine& line : chosen)
            if (line.name == row.name)
                lines.push_back(line);
    return FormatLaunchSettings(lines);
}

MergedLaunchSettings MergeLaunchSettings(const std::vector<LaunchSettingLine>& carried,
                                         const std::vector<LaunchSettingLine>& chosen,
                                         const std::vector<std::string>& removed) {
    const auto carries = [&](std::string_view name) { return IsChosen(carried, name); };
    for (const std::string& name : removed) {
        if (IsChosen(chosen, name))
            throw PackError("--" + name + " and --remove-setting " + name +
                            " contradict each other");
        if (!FindLaunchSetting(name) && !carries(name))
            throw PackError("--remove-setting " + name +
                            ": no such launch setting, and LAUNCHER carries none of that name");
    }
    const auto isRemoved = [&](std::string_view name) {
        return std::find(removed.begin(), removed.end(), name) != removed.end();
    };
    MergedLaunchSettings merged;
    std::vector<LaunchSettingLine> lines;
    for (const LaunchSettingRow& row : LaunchSettingRows()) {
        const auto named = [&](const LaunchSettingLine& line) { return line.name == row.name; };
        // As the launcher reads them: of a name carried twice, the last line counts.
        const auto fromChosen = std::find_if(chosen.begin(), chosen.end(), named);
        const auto fromCarried = std::find_if(carried.rbegin(), carried.rend(), named);
        if (fromChosen != chosen.end()) {
            lines.push_back(*fromChosen);
        } else if (fromCarried != carried.rend() && !isRemoved(row.name)) {
            lines.push_back(*fromCarried);
            merged.kept.emplace_back(row.name);
        }
    }
    for (const LaunchSettingLine& line : carried)
        if (!FindLaunchSetting(line.name) && !isRemoved(line.name)) {
            lines.push_back(line);
            merged.kept.push_back(line.name);
        }
    merged.text = FormatLaunchSettings(lines);
    return merged;
}

std::string LaunchSettingUsage() {
    constexpr std::size_t kColumn = 25;
    std::string text;
    for (const LaunchSettingRow& row : LaunchSettingRows()) {
        const std::size_t lineStart = text.size();
        text += "  --";
        text += row.name;
        if (row.TakesValue()) {
            text += ' ';
            text += row.valueName;
        }
        // A long option name puts its text on a line of its own, in the column of the others.
        const std::size_t width = text.size() - lineStart;
        if (width >= kColumn)
            text += '\n';
        text.append(width < kColumn ? kColumn - width : kColumn, ' ');
        text += row.help;
        text += '\n';
    }
    return text;
}
