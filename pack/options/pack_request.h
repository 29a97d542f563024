// What one run of the packer is asked to do, as its command line says it.
#pragma once

#include "formats/launch_settings.h"
#include "pack/byte_view.h"
#include "pack/resource_model.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A catalogue resource to write or to leave out.
struct ResourceChange {
    std::string type;   // a catalogue type ("CLASSES", "MAIN-CLASS", ...)
    std::string origin; // the option that asked for it, for messages
    bool remove = false;
    Bytes bytes;
    std::optional<FileSpan> stored = std::nullopt; // the bytes of a large input, left in its file
    bool payloadDigest = false;                    // see Resource::payloadDigest
};

// One line of the LAUNCH-SETTINGS resource: a name, or a name and a value.
using LaunchSetting = LaunchSettingLine;

struct PackRequest {
    std::vector<std::string> positional; // LAUNCHER, then OUTPUT
    bool help = false;
    bool showVersion = false;
    bool list = false;
    bool summary = true;
    std::optional<std::string> mainClass;    // --main-class
    std::optional<std::string> jarPath;      // --jar
    std::optional<std::string> vmOptions;    // --vm-options, rewritten before it is stored
    std::vector<ResourceChange> changes;     // the other catalogue resources
    std::optional<std::string> iconPath;     // --icon
    std::optional<std::string> splashPath;   // --splash
    std::optional<std::string> manifestPath; // --manifest
    std::vector<std::pair<std::string, std::string>> versionInfo; // --version-info FIELD=VALUE
    std::vector<LaunchSetting> launchSettings;
    std::vector<std::string> removedSettings; // --remove-setting NAME
    bool manifestOptions = true; // --no-manifest-options: no VM options from the jar's manifest
};
