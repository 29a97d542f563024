// wendmoor-pack: turns a copy of a launcher into one application's launcher.
#include "formats/catalogue_types.h"
#include "pack/file_io.h"
#include "pack/icon_resources.h"
#include "pack/jar_digest.h"
#include "pack/launch_setting_options.h"
#include "pack/launcher_format.h"
#include "pack/resource_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: wendmoor-pack LAUNCHER OUTPUT [options]\n"
    "       wendmoor-pack LAUNCHER --list\n"
    "  --main-class NAME      MAIN-CLASS text\n"
    "  --jar FILE             CLASSES: the bytes of FILE\n"
    "  --class-path TEXT      CLASS-PATH text\n"
    "  --vm-options TEXT      VM-OPTIONS text\n"
    "  --md5-sum TEXT         MD5-SUM text (default with a jar: the jar's MD5, 32 upper-case\n"
    "                         hexadecimal characters, so that no start hashes the jar)\n"
    "  --no-md5-sum           no MD5-SUM: each start computes the jar's digest\n"
    "  --update-path TEXT     UPDATE-PATH text\n"
    "  --resource TYPE=FILE   any catalogue resource from the raw bytes of FILE\n"
    "  --remove TYPE          leave out a resource that LAUNCHER carries\n"
    "  --icon FILE.ico        replace the application icon (group 101) with the images of an\n"
    "                         .ico file (Windows launchers)\n"
    "  --list                 print the resources of LAUNCHER (type, name, language, size;\n"
    "                         the MD5-SUM text too) and exit\n"
    "\n"
    "Launch settings (any of them writes the LAUNCH-SETTINGS resource, which replaces the one\n"
    "LAUNCHER carries; without them the launcher behaves as it always has):\n";

constexpr const char* kUsageEnd =
    "\n"
    "TYPE is CLASSES, MAIN-CLASS, CLASS-PATH, VM-OPTIONS, MD5-SUM, UPDATE-PATH or "
    "LAUNCH-SETTINGS.\n"
    "Each goes under its catalogue id (1000, 3000, 4000, 5000, 6000, 8000, 9000), language 1033;\n"
    "texts are stored without terminator. Resources of LAUNCHER that are not replaced or removed\n"
    "are kept.\n"
    "LAUNCHER may be a PE32 or PE32+ launcher or the Linux launcher; it is never changed, and\n"
    "OUTPUT appears whole or not at all. A signature of LAUNCHER is dropped: sign OUTPUT after\n"
    "packing.\n";

struct Change {
    std::string type;
    bool remove = false;
    std::vector<unsigned char> bytes;
};

struct Request {
    std::string launcher;
    std::string output;
    bool list = false;
    std::vector<Change> changes;
    std::string icon;
    std::vector<LaunchSettingLine> settings;
    bool classPathText = false; // --class-path was given
};

std::vector<unsigned char> TextBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

const CatalogueType& RequireType(const std::string& type) {
    const CatalogueType* found = FindCatalogueType(type);
    if (!found)
        throw PackError("unknown resource type '" + type + "' (" + CatalogueTypeList() + ")");
    return *found;
}

void CheckLauncherLimit(const std::string& type, std::size_t size) {
    if (RequireType(type).limitsLength && size >= kResourceTextLimit)
        throw PackError(type + " text of " + std::to_string(size) +
                        " bytes: the launcher refuses texts of " +
                        std::to_string(kResourceTextLimit) + " bytes or more");
}

Request ParseRequest(int argc, char** argv) {
    Request request;
    std::vector<std::string> positional;
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc)
            throw PackError(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    struct TextOption {
        const char* flag;
        const char* type;
    };
    constexpr TextOption kTextOptions[] = {{"--main-class", "MAIN-CLASS"},
                                           {"--class-path", "CLASS-PATH"},
                                           {"--vm-options", "VM-OPTIONS"},
                                           {"--md5-sum", "MD5-SUM"},
                                           {"--update-path", "UPDATE-PATH"}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto text = std::find_if(std::begin(kTextOptions), std::end(kTextOptions),
                                       [&](const TextOption& o) { return arg == o.flag; });
        if (text != std::end(kTextOptions)) {
            std::string content = value(i);
            CheckLauncherLimit(text->type, content.size());
            request.classPathText |= arg == "--class-path";
            request.changes.push_back({text->type, false, TextBytes(content)});
        } else if (arg == "--jar") {
            request.changes.push_back({"CLASSES", false, ReadWholeFile(value(i))});
        } else if (arg == "--resource") {
            const std::string typeAndFile = value(i);
            const std::size_t equals = typeAndFile.find('=');
            if (equals == std::string::npos)
                throw PackError("--resource takes TYPE=FILE");
            const std::string type = typeAndFile.substr(0, equals);
            RequireType(type);
            request.changes.push_back({type, false, ReadWholeFile(typeAndFile.substr(equals + 1))});
        } else if (arg == "--remove") {
            const std::string type = value(i);
            RequireType(type);
            request.changes.push_back({type, true, {}});
        } else if (arg == "--no-md5-sum") {
            request.changes.push_back({"MD5-SUM", true, {}});
        } else if (arg == "--icon") {
            request.icon = value(i);
        } else if (arg == "--list") {
            request.list = true;
        } else if (const LaunchSettingRow* row = FindLaunchSettingOption(arg)) {
            ChooseLaunchSetting(request.settings, *row,
                                row->TakesValue() ? value(i) : std::optional<std::string>());
        } else if (arg.rfind("--", 0) == 0) {
            throw PackError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    const auto lastJarChange = std::find_if(request.changes.rbegin(), request.changes.rend(),
                                            [](const Change& c) { return c.type == "CLASSES"; });
    if (IsChosen(request.settings, "no-jar") && lastJarChange != request.changes.rend() &&
        !lastJarChange->remove)
        throw PackError("--no-jar runs the class path in place: it takes no --jar");
    if (!request.settings.empty())
        request.changes.push_back(
            {"LAUNCH-SETTINGS", false, TextBytes(LaunchSettingsText(request.settings))});
    const std::size_t expected = request.list ? 1 : 2;
    if (positional.size() != expected)
        throw PackError(request.list ? "--list takes one LAUNCHER"
                                     : "LAUNCHER and OUTPUT are required");
    request.launcher = positional[0];
    if (!request.list)
        request.output = positional[1];
    return request;
}

// With a jar aboard and no word about MD5-SUM, the jar's own digest becomes the MD5-SUM text: the
// name a launcher would compute, given up front, so that a warm start never hashes the payload.
void AddDefaultMd5Sum(std::vector<Change>& changes) {
    const auto setsType = [&](const char* type) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const Change& c) { return c.type == type; });
    };
    if (setsType("MD5-SUM"))
        return;
    const auto jar = std::find_if(changes.rbegin(), changes.rend(),
                                  [](const Change& c) { return c.type == "CLASSES" && !c.remove; });
    if (jar != changes.rend())
        changes.push_back({"MD5-SUM", false, TextBytes(JarDigestText(jar->bytes))});
}

ResourceList ApplyChanges(ResourceList resources, std::vector<Change>& changes) {
    for (Change& change : changes) {
        const CatalogueType& type = RequireType(change.type);
        const ResourceName typeName = ResourceName::Text(std::string(type.type));
        std::erase_if(resources, [&](const Resource& r) { return r.type == typeName; });
        if (!change.remove)
            resources.push_back(
                {typeName, ResourceName::Number(type.id), 1033, std::move(change.bytes)});
    }
    return resources;
}

// A text for one line: printable ASCII as it is, every other byte as \xNN.
std::string Printable(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

bool Carries(const ResourceList& resources, const char* type) {
    return std::any_of(resources.begin(), resources.end(),
                       [&](const Resource& r) { return r.type == ResourceName::Text(type); });
}

// A launcher without jar and without --no-jar can only end with "Could not save cache.", unless
// an installer puts the file named by MD5-SUM into the cache folder.
void WarnAboutTheJar(const Request& request, const ResourceList& resources) {
    const bool noJar = IsChosen(request.settings, "no-jar");
    if (noJar && Carries(resources, "CLASSES"))
        std::fputs("wendmoor-pack: warning: with --no-jar the launcher does not use the CLASSES "
                   "resource that LAUNCHER carries (--remove CLASSES leaves it out)\n",
                   stderr);
    if (!noJar && request.classPathText && !Carries(resources, "CLASSES") &&
        !Carries(resources, "MD5-SUM"))
        std::fputs("wendmoor-pack: warning: no --jar: the launcher will end with \"Could not "
                   "save cache.\"; --no-jar runs the class path in place\n",
                   stderr);
}

void List(const LauncherImage& image) {
    const ResourceName md5SumType = ResourceName::Text("MD5-SUM");
    for (const Resource& resource : image.Resources()) {
        std::printf("%s %s %u %zu", resource.type.Display().c_str(),
                    resource.name.Display().c_str(), static_cast<unsigned>(resource.language),
                    resource.bytes.size());
        if (resource.type == md5SumType)
            std::printf(" %s", Printable(resource.bytes).c_str());
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(LaunchSettingUsage().c_str(), stdout);
        std::fputs(kUsageEnd, stdout);
        return 0;
    }
    try {
        Request request = ParseRequest(argc, argv);
        std::unique_ptr<LauncherImage> image = OpenLauncherImage(ReadWholeFile(request.launcher));
        if (request.list) {
            List(*image);
            return 0;
        }
        std::vector<IconImage> icon;
        if (!request.icon.empty()) {
            if (!image->HoldsIcons())
                throw PackError("--icon applies to the Windows launchers; a " +
                                std::string(image->FormatName()) + " carries no icon");
            icon = ParseIconFile(ReadWholeFile(request.icon));
        }
        AddDefaultMd5Sum(request.changes);
        ResourceList resources = ApplyChanges(image->Resources(), request.changes);
        WarnAboutTheJar(request, resources);
        if (!request.icon.empty())
            ReplaceIconGroup(resources, kApplicationIconGroup, icon);
        WriteFileAtomically(request.output, image->Rebuild(resources), request.launcher);
        return 0;
    } catch (const PackError& error) {
        std::fprintf(stderr, "wendmoor-pack: %s\n", error.what());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "wendmoor-pack: out of memory\n");
        return 2;
    }
}
