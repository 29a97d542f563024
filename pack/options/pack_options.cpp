#include "pack/options/pack_options.h"

#include "pack/catalogue_rules.h"
#include "pack/file_io.h"
#include "pack/options/launch_setting_options.h"
#include "pack/launcher_format.h"

#include <algorithm>
#include <map>

namespace {

void SetText(PackRequest& request, const char* type, const std::string& option,
             const std::string& text) {
    CheckLauncherLimit(type, text.size());
    request.changes.push_back({type, option, false, Bytes(text.begin(), text.end())});
}

void SetRawResource(PackRequest& request, const std::string& typeAndFile) {
    const std::size_t equals = typeAndFile.find('=');
    if (equals == std::string::npos)
        throw PackError("--resource takes TYPE=FILE");
    const std::string type = typeAndFile.substr(0, equals);
    RequireCatalogueType(type);
    request.changes.push_back(
        {type, "--resource " + type, false, ReadWholeFile(typeAndFile.substr(equals + 1))});
}

void RemoveResource(PackRequest& request, const std::string& type) {
    RequireCatalogueType(type);
    request.changes.push_back({type, "--remove " + type, true, {}});
}

void AddVersionField(PackRequest& request, const std::string& fieldAndValue) {
    const std::size_t equals = fieldAndValue.find('=');
    if (equals == std::string::npos)
        throw PackError("--version-info takes FIELD=VALUE");
    request.versionInfo.emplace_back(fieldAndValue.substr(0, equals),
                                     fieldAndValue.substr(equals + 1));
}

constexpr PackOption kOptions[] = {
    {"--main-class", "NAME", false,
     [](PackRequest& r, const std::string& v) {
         // An empty name (an unset variable in a build script, say) makes a launcher that can
         // only end with ClassNotFoundException.
         if (v.empty())
             throw PackError("--main-class names no class; leave it out to take the Main-Class "
                             "of the jar's manifest");
         CheckLauncherLimit("MAIN-CLASS", v.size());
         r.mainClass = v;
     },
     "MAIN-CLASS text (default: the Main-Class of the jar's manifest)"},
    {"--jar", "FILE", false, [](PackRequest& r, const std::string& v) { r.jarPath = v; },
     "CLASSES: the bytes of FILE, a jar"},
    {"--class-path", "TEXT", false,
     [](PackRequest& r, const std::string& v) { SetText(r, "CLASS-PATH", "--class-path", v); },
     "CLASS-PATH text"},
    {"--vm-options", "TEXT", false,
     [](PackRequest& r, const std::string& v) {
         CheckLauncherLimit("VM-OPTIONS", v.size());
         r.vmOptions = v;
     },
     "VM-OPTIONS text"},
    {"--md5-sum", "TEXT", false,
     [](PackRequest& r, const std::string& v) { SetText(r, "MD5-SUM", "--md5-sum", v); },
     "MD5-SUM text"},
    {"--no-md5-sum", nullptr, false,
     [](PackRequest& r, const std::string&) {
         r.changes.push_back({"MD5-SUM", "--no-md5-sum", true, {}});
     },
     "no MD5-SUM: each start computes the jar's digest"},
    {"--no-manifest-options", nullptr, false,
     [](PackRequest& r, const std::string&) { r.manifestOptions = false; },
     "no VM options from the jar's Add-Opens, Add-Exports, Enable-Native-Access"},
    {"--update-path", "TEXT", false,
     [](PackRequest& r, const std::string& v) { SetText(r, "UPDATE-PATH", "--update-path", v); },
     "UPDATE-PATH text"},
    {"--resource", "TYPE=FILE", true,
     [](PackRequest& r, const std::string& v) { SetRawResource(r, v); },
     "any catalogue resource from the raw bytes of FILE, unchecked"},
    {"--remove", "TYPE", true, [](PackRequest& r, const std::string& v) { RemoveResource(r, v); },
     "leave out a resource that LAUNCHER carries"},
    {"--remove-setting", "NAME", true,
     [](PackRequest& r, const std::string& v) { r.removedSettings.push_back(v); },
     "leave out a launch setting that LAUNCHER carries (the others are kept)"},
    {"--splash", "PICTURE", false, [](PackRequest& r, const std::string& v) { r.splashPath = v; },
     "SPLASH: a .png or .bmp picture shown while Java starts (Windows launchers)"},
    {"--icon", "FILE.ico", false, [](PackRequest& r, const std::string& v) { r.iconPath = v; },
     "the application icon (group 101) from an .ico file (Windows launchers)"},
    {"--version-info", "FIELD=VALUE", true,
     [](PackRequest& r, const std::string& v) { AddVersionField(r, v); },
     "version information (RT_VERSION) that Windows shows (Windows launchers)"},
    {"--manifest", "FILE", false, [](PackRequest& r, const std::string& v) { r.manifestPath = v; },
     "the application manifest (RT_MANIFEST 1) from FILE (Windows launchers)"},
    {"--no-summary", nullptr, false, [](PackRequest& r, const std::string&) { r.summary = false; },
     "print no summary of the resources written"},
    {"--list", nullptr, false, [](PackRequest& r, const std::string&) { r.list = true; },
     "print the resources of LAUNCHER (type, name, language, size; texts too) and exit"},
    {"--version", nullptr, false, [](PackRequest& r, const std::string&) { r.showVersion = true; },
     "print the packer's version and exit"},
    {"--help", nullptr, false, [](PackRequest& r, const std::string&) { r.help = true; },
     "print this text and exit"},
};

const PackOption* FindOption(const std::string& name) {
    for (const PackOption& option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

std::span<const PackOption> PackOptions() {
    return kOptions;
}

PackRequest ParseCommandLine(int argc, char** argv) {
    PackRequest request;
    std::map<std::string, int> uses;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h")
            request.help = true;
        if (word.rfind("--", 0) != 0) {
            if (word != "-h")
                request.positional.push_back(word);
            continue;
        }
        if (const LaunchSettingRow* row = FindLaunchSettingOption(word)) {
            std::optional<std::string> value;
            if (row->TakesValue()) {
                if (i + 1 >= argc)
                    throw PackError(word + " needs a value (" + std::string(row->valueName) + ")");
                value = argv[++i];
            }
            ChooseLaunchSetting(request.launchSettings, *row, std::move(value));
            continue;
        }
        const PackOption* option = FindOption(word);
        if (!option)
            throw PackError("unknown option " + word + " (wendmoor-pack --help lists them)");
        if (++uses[word] > 1 && !option->mayRepeat)
            throw PackError(word + " is given twice; only one can count");
        std::string value;
        if (option->valueName) {
            if (i + 1 >= argc)
                throw PackError(word + " needs a value (" + option->valueName + ")");
            value = argv[++i];
        }
        option->apply(request, value);
    }
    return request;
}

std::string UsageText() {
    std::string text = "usage: wendmoor-pack LAUNCHER OUTPUT [options]\n"
                       "       wendmoor-pack LAUNCHER --list\n";
    for (const PackOption& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.valueName)
            left += std::string(" ") + option.valueName;
        left.resize(std::max<std::size_t>(left.size() + 1, 30), ' ');
        text += left + option.help + "\n";
    }
    text += "\nLaunch settings (any of them writes the LAUNCH-SETTINGS resource; without them the\n"
            "launcher behaves as it always has; packing again keeps those LAUNCHER carries):\n" +
            LaunchSettingUsage();
    std::string types, ids;
    for (const CatalogueType& type : kCatalogueTypes) {
        types += (types.empty() ? "" : ", ") + std::string(type.type);
        ids += (ids.empty() ? "" : ", ") + std::to_string(type.id);
    }
    text += "\nTYPE is one of " + types + ";\neach goes under its catalogue id (" + ids +
            "),\nlanguage 1033, texts without terminator. Resources of LAUNCHER that are not\n"
            "replaced or removed are kept. FIELD is FileVersion, ProductVersion, ProductName,\n"
            "CompanyName, FileDescription, LegalCopyright, LegalTrademarks, OriginalFilename,\n"
            "InternalName, Comments, PrivateBuild or SpecialBuild.\n"
            "LAUNCHER is a Wendmoor launcher (PE32, PE32+ or Linux); it is never changed, and\n"
            "OUTPUT appears whole or not at all. A signature of LAUNCHER is dropped: sign OUTPUT\n"
            "after packing.\n";
    return text;
}
