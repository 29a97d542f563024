#include "pack/compose_resources.h"

#include "pack/text_encoding.h"

#include "formats/cache_name_text.h"

#include "pack/catalogue_rules.h"
#include "pack/file_io.h"
#include "pack/pe/icon_resources.h"
#include "pack/splash/splash_picture.h"
#include "pack/jar/jar_digest.h"
#include "pack/options/launch_setting_options.h"
#include "pack/jar/jar_manifest.h"
#include "pack/jar/manifest_class_path.h"
#include "pack/jar/main_class_choice.h"
#include "pack/jar/manifest_vm_options.h"
#include "pack/pe/version_info.h"
#include "pack/options/vm_options_forms.h"

#include <algorithm>
#include <sstream>
#include <optional>

namespace {

constexpr const char* kLaunchSettingsType = "LAUNCH-SETTINGS";

ResourceChange TextChange(const char* type, const std::string& origin, const std::string& text) {
    return {type, origin, false, Bytes(text.begin(), text.end())};
}

// Each resource may be set or removed by one option only; a second would silently win.
void RefuseTwice(const std::vector<ResourceChange>& changes) {
    for (auto a = changes.begin(); a != changes.end(); ++a)
        for (auto b = a + 1; b != changes.end(); ++b)
            if (a->type == b->type)
                throw PackError(a->type + " is given twice (" + a->origin + " and " + b->origin +
                                "); only one can count");
}

bool Sets(const std::vector<ResourceChange>& changes, const char* type) {
    return std::any_of(changes.begin(), changes.end(),
                       [type](const ResourceChange& change) { return change.type == type; });
}

// With a jar aboard and no word about MD5-SUM, the jar's own digest becomes the MD5-SUM text: the
// name a launcher would compute, given up front, so that a warm start never hashes the payload.
void AddDefaultMd5Sum(std::vector<ResourceChange>& changes) {
    if (Sets(changes, "MD5-SUM"))
        return;
    const auto jar = std::find_if(changes.rbegin(), changes.rend(), [](const ResourceChange& c) {
        return c.type == "CLASSES" && !c.remove;
    });
    if (jar == changes.rend())
        return;
    if (!jar->stored) {
        changes.push_back(TextChange("MD5-SUM", "the jar's digest", JarDigestText(jar->bytes)));
        return;
    }
    // A jar left in its file is hashed as it passes into the output, in the one read of it.
    ResourceChange digest{"MD5-SUM", "the jar's digest", false, Bytes(32, 0)};
    digest.payloadDigest = true;
    changes.push_back(std::move(digest));
}

// The launcher names its cache file in the shared folder by the MD5-SUM text (up to a NUL byte,
// as it reads it) and refuses a text that could name a path elsewhere.
void RefuseMd5SumOutsideTheFolder(const std::vector<ResourceChange>& changes) {
    for (const ResourceChange& change : changes) {
        if (change.type != "MD5-SUM" || change.remove || change.payloadDigest)
            continue; // a computed digest is hexadecimal text
        const auto end = std::find(change.bytes.begin(), change.bytes.end(), '\0');
        const std::string text(change.bytes.begin(), end);
        if (const std::string problem = CacheNameTextProblem(text); !problem.empty())
            throw PackError("MD5-SUM text '" + text + "' (" + change.origin +
                            ") cannot name the cache file: " + problem);
    }
}

void Apply(ResourceList& resources, std::vector<ResourceChange>& changes) {
    for (ResourceChange& change : changes) {
        const ResourceName type = ResourceName::Text(change.type);
        const std::uint32_t id = RequireCatalogueType(change.type).id;
        std::erase_if(resources, [&](const Resource& r) { return r.type == type; });
        if (change.remove)
            continue;
        Resource resource{type, ResourceName::Number(id), 1033, std::move(change.bytes)};
        resource.stored = std::move(change.stored);
        resource.payloadDigest = change.payloadDigest;
        resources.push_back(std::move(resource));
    }
}

// Replaces every resource of a numeric type by the one given.
void ReplaceNumericType(ResourceList& resources, std::uint32_t type, std::uint32_t id,
                        Bytes bytes) {
    std::erase_if(resources,
                  [&](const Resource& r) { return r.type == ResourceName::Number(type); });
    resources.push_back(
        {ResourceName::Number(type), ResourceName::Number(id), 1033, std::move(bytes)});
}

// The jar's manifest Class-Path names jars beside the jar, which the cache folder does not hold.
std::optional<std::string> ClassPathWarning(const JarArchive& jar,
                                            const std::vector<ResourceChange>& changes,
                                            const LauncherImage& image) {
    const std::optional<std::string> manifest = ReadJarManifest(jar);
    const std::optional<std::string> classPath =
        manifest ? MainManifestAttribute(*manifest, "Class-Path") : std::nullopt;
    if (!classPath)
        return std::nullopt;
    std::string given;
    for (const ResourceChange& change : changes)
        if (change.type == "CLASS-PATH" && !change.remove)
            given.assign(change.bytes.begin(), change.bytes.end());
    const bool windows = image.HoldsIcons();
    std::optional<std::string> warning =
        ManifestClassPathWarning(*classPath, given, windows ? ';' : ':', windows ? '\\' : '/');
    if (warning) { // PrintLines gives the "warning: " and the line end
        if (warning->starts_with("warning: "))
            warning->erase(0, 9);
        while (!warning->empty() && warning->back() == '\n')
            warning->pop_back();
    }
    return warning;
}

// With the class-data archive, the local files that the jar's manifest Class-Path names by
// absolute path are named on CLASS-PATH too, right after the jar: the class loader finds them
// there as it would through the manifest, and the VM's archive then holds their classes, which
// it leaves out when they come through the manifest (Linux launchers, whose VM resolves such
// entries against the cache folder).
void NameManifestFilesForTheArchive(std::vector<ResourceChange>& changes, const JarArchive& jar,
                                    const LauncherImage& image, std::vector<std::string>& notes) {
    const std::optional<std::string> manifest = ReadJarManifest(jar);
    const std::optional<std::string> classPath =
        manifest ? MainManifestAttribute(*manifest, "Class-Path") : std::nullopt;
    const std::vector<std::string> files =
        classPath ? AbsoluteFileClassPathEntries(*classPath) : std::vector<std::string>{};
    if (files.empty())
        return;
    auto change = std::find_if(changes.begin(), changes.end(),
                               [](const ResourceChange& c) { return c.type == "CLASS-PATH"; });
    if (change != changes.end() && change->remove)
        return;
    std::string text;
    if (change != changes.end())
        text.assign(change->bytes.begin(), change->bytes.end());
    else
        for (const Resource& resource : image.Resources())
            if (resource.type == ResourceName::Text("CLASS-PATH"))
                text.assign(resource.bytes.begin(), resource.bytes.end());
    std::vector<std::string> added;
    text = AppendMissingEntries(text, files, ':', &added);
    if (added.empty())
        return;
    if (change != changes.end())
        change->bytes.assign(text.begin(), text.end());
    else
        changes.push_back(TextChange("CLASS-PATH", "the jar's manifest", text));
    std::string names;
    for (const std::string& file : added)
        names += (names.empty() ? "" : " ") + file;
    notes.push_back("CLASS-PATH: the jar's manifest Class-Path " + names +
                    " named on the class path as well, so that the class-data archive holds "
                    "their classes");
}

// The jar the launcher will carry: the one given, else the CLASSES it carries already.
std::optional<JarArchive> CarriedJar(const std::vector<ResourceChange>& changes,
                                     const LauncherImage& image) {
    for (const ResourceChange& change : changes)
        if (change.type == "CLASSES")
            return std::nullopt; // raw bytes or removed: not read as a jar
    for (const Resource& resource : image.Resources())
        if (resource.type == ResourceName::Text("CLASSES")) {
            try {
                return JarArchive(resource.bytes);
            } catch (const PackError&) {
                return std::nullopt; // not a jar: nothing to name
            }
        }
    return std::nullopt;
}

bool Carries(const ResourceList& resources, const char* type) {
    return std::any_of(resources.begin(), resources.end(),
                       [&](const Resource& r) { return r.type == ResourceName::Text(type); });
}

// A launcher without jar and without --no-jar can only end with "Could not save cache.", unless
// an installer puts the file named by MD5-SUM into the cache folder.
void WarnAboutTheJar(std::vector<std::string>& warnings, const ResourceList& resources, bool noJar,
                     bool classPathGiven) {
    if (noJar && Carries(resources, "CLASSES"))
        warnings.push_back("with --no-jar the launcher does not use the CLASSES resource that "
                           "LAUNCHER carries (--remove CLASSES leaves it out)");
    if (!noJar && classPathGiven && !Carries(resources, "CLASSES") &&
        !Carries(resources, "MD5-SUM"))
        warnings.push_back("no --jar: the launcher will end with \"Could not save cache.\"; "
                           "--no-jar runs the class path in place");
}

std::optional<std::string> TextOf(const ResourceList& resources, const char* type) {
    for (const Resource& r : resources)
        if (r.type == ResourceName::Text(type))
            return std::string(r.bytes.begin(), std::find(r.bytes.begin(), r.bytes.end(), '\0'));
    return std::nullopt;
}

bool NamesAnElement(const std::string& classPath, char separator) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(classPath.find(separator, start), classPath.size());
        const std::string element = classPath.substr(start, end - start);
        if (element.find_first_not_of(" \t\r\n\v\f") != std::string::npos)
            return true;
        if (end == classPath.size())
            return false;
        start = end + 1;
    }
}

// A class-path-only launcher whose class path names nothing hands the VM an empty class path,
// which the VM reads as the working folder: whatever another user put there would run.
void RefuseEmptyClassPath(const ResourceList& resources, bool noJar, bool windows) {
    if (!noJar || NamesAnElement(TextOf(resources, "CLASS-PATH").value_or(""), windows ? ';' : ':'))
        return;
    const std::string vmOptions = " " + TextOf(resources, "VM-OPTIONS").value_or("") + " ";
    for (const char* word : {" -cp ", " -classpath "})
        if (vmOptions.find(word) != std::string::npos)
            return;
    throw PackError("--no-jar runs the class path in place, but CLASS-PATH names nothing: the "
                    "VM would look for classes in the working folder (give --class-path)");
}

bool ChangesAs(const std::vector<ResourceChange>& changes, const char* type, bool remove) {
    return std::any_of(changes.begin(), changes.end(), [&](const ResourceChange& change) {
        return change.type == type && change.remove == remove;
    });
}

// Packing again keeps the settings LAUNCHER carries unless the command line names or removes
// them; `--remove LAUNCH-SETTINGS` starts from none. Adds the LAUNCH-SETTINGS change, if any,
// and returns the settings the packed launcher will carry.
std::vector<LaunchSettingLine> ComposeLaunchSettings(const PackRequest& request,
                                                     std::vector<ResourceChange>& changes,
                                                     const LauncherImage& image,
                                                     std::vector<std::string>& notes) {
    const auto text = [](const Bytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    for (const ResourceChange& change : changes)
        if (change.type == kLaunchSettingsType && !change.remove) { // --resource: its bytes
            if (!request.launchSettings.empty() || !request.removedSettings.empty())
                throw PackError("LAUNCH-SETTINGS is given twice (" + change.origin +
                                " and the launch settings); only one can count");
            return ReadLaunchSettingLines(text(change.bytes));
        }
    const bool startFresh = ChangesAs(changes, kLaunchSettingsType, true);
    std::vector<LaunchSettingLine> carried;
    if (!startFresh)
        for (const Resource& resource : image.Resources())
            if (resource.type == ResourceName::Text(kLaunchSettingsType))
                carried = ReadLaunchSettingLines(text(resource.bytes));
    if (request.launchSettings.empty() && request.removedSettings.empty())
        return carried;

    std::erase_if(changes, [](const ResourceChange& c) { return c.type == kLaunchSettingsType; });
    const MergedLaunchSettings merged =
        MergeLaunchSettings(carried, request.launchSettings, request.removedSettings);
    if (merged.text.empty()) {
        changes.push_back({kLaunchSettingsType, "--remove-setting", true, {}});
    } else {
        changes.push_back(TextChange(kLaunchSettingsType, "the launch settings", merged.text));
    }
    if (!merged.kept.empty()) {
        std::string names;
        for (const std::string& name : merged.kept)
            names += (names.empty() ? "" : ", ") + name;
        notes.push_back("launch settings kept from LAUNCHER: " + names +
                        " (--remove-setting NAME leaves one out)");
    }
    return ReadLaunchSettingLines(merged.text);
}

// java -jar opens and exports packages and enables native access as the jar's manifest asks;
// the launcher runs the VM itself, so these become VM options, added to the VM-OPTIONS text
// given (or carried) unless they are there already.
void AddManifestVmOptions(const ManifestVmOptions& found, const PackRequest& request,
                          std::vector<ResourceChange>& changes, const LauncherImage& image,
                          ComposedResources& composed) {
    composed.warnings.insert(composed.warnings.end(), found.warnings.begin(), found.warnings.end());
    if (!request.manifestOptions || found.options.empty())
        return;
    const auto given = std::find_if(changes.begin(), changes.end(),
                                    [](const ResourceChange& c) { return c.type == "VM-OPTIONS"; });
    if (given != changes.end() && given->origin != "--vm-options" && !given->remove) {
        composed.warnings.push_back("VM-OPTIONS is given raw (" + given->origin +
                                    "): the jar's manifest options are not added to it");
        return;
    }
    std::string text;
    if (given != changes.end()) {
        text.assign(given->bytes.begin(), given->bytes.end());
        changes.erase(given);
    } else {
        for (const Resource& resource : image.Resources())
            if (resource.type == ResourceName::Text("VM-OPTIONS"))
                text.assign(resource.bytes.begin(),
                            std::find(resource.bytes.begin(), resource.bytes.end(), '\0'));
    }
    std::vector<std::string> tokens;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        tokens.push_back(word);
    for (std::size_t i = 0; i < found.options.size(); ++i) {
        if (std::find(tokens.begin(), tokens.end(), found.options[i]) != tokens.end())
            continue;
        text += (text.empty() ? "" : " ") + found.options[i];
        composed.summary.push_back("  VM-OPTIONS from the jar's manifest " + found.summary[i]);
    }
    if (text.size() >= kResourceTextLimit)
        throw PackError("VM-OPTIONS with the options of the jar's manifest would hold " +
                        std::to_string(text.size()) +
                        " bytes, more than the launcher's 1023 "
                        "(--no-manifest-options leaves them out)");
    changes.push_back(TextChange("VM-OPTIONS", "--vm-options", text));
    if (!composed.summary.empty())
        composed.notes.push_back("VM-OPTIONS: the jar's manifest options added, as java -jar "
                                 "uses them (--no-manifest-options leaves them out)");
}

// The picture is read whole before it is stored: a damaged one would show nothing at every start.
Bytes SplashPictureBytes(const std::string& path) {
    Bytes bytes = ReadWholeFile(path);
    try {
        CheckSplashPicture(bytes);
    } catch (const PackError& error) {
        throw PackError("--splash " + path + " " + error.what());
    }
    return bytes;
}

// The VM writes its class-data archive from the classes the jar's manifest leads it to, and a
// damaged manifest has made it hang while writing. A payload given raw is checked here: a jar
// whose manifest the jar reader refuses gets no archive setting.
void RefuseArchiveOfUnreadableManifest(const std::vector<ResourceChange>& changes) {
    for (const ResourceChange& change : changes) {
        if (change.type != "CLASSES" || change.remove || change.origin == "--jar")
            continue;
        std::optional<JarArchive> jar;
        try {
            jar.emplace(change.bytes);
        } catch (const PackError&) {
            return; // not a jar: the VM finds no classes in it, archive or not
        }
        try {
            ReadJarManifest(*jar);
        } catch (const PackError& error) {
            throw PackError("--class-data-archive: the jar of " + change.origin +
                            " has a manifest that cannot be read (" + error.what() +
                            "); the VM could hang writing an archive of it");
        }
    }
}

void RequireWindowsLauncher(const LauncherImage& image, const char* option) {
    if (!image.HoldsIcons())
        throw PackError(std::string(option) + " applies to the Windows launchers; a " +
                        image.FormatName() + " carries no such resource");
}

} // namespace

ComposedResources ComposeResources(PackRequest& request, const LauncherImage& image) {
    ComposedResources composed;
    std::vector<ResourceChange> changes = std::move(request.changes);
    const std::vector<LaunchSettingLine> settings =
        ComposeLaunchSettings(request, changes, image, composed.notes);
    const bool noJar = IsChosen(settings, "no-jar");
    if (noJar && request.jarPath) {
        // --remove CLASSES takes the jar out again; without it the jar could not count.
        if (!ChangesAs(changes, "CLASSES", true))
            throw PackError(IsChosen(request.launchSettings, "no-jar")
                                ? "--no-jar runs the class path in place: it takes no --jar"
                                : "LAUNCHER carries the launch setting no-jar, which runs the "
                                  "class path in place: it takes no --jar (--remove-setting "
                                  "no-jar leaves it out)");
        request.jarPath.reset();
    }

    // The jar stays in its file: its directory and manifest are read from there, and its bytes
    // pass from there into the output.
    std::shared_ptr<const InputFile> jarFile;
    std::optional<JarArchive> jar;
    if (request.jarPath) {
        jarFile = InputFile::Open(*request.jarPath);
        try {
            jar.emplace(jarFile);
        } catch (const PackError& error) {
            throw PackError("--jar " + *request.jarPath + " is " + error.what());
        }
    }
    // A MAIN-CLASS written raw or removed on purpose leaves the jar's manifest out of it.
    const bool nameGivenOtherwise =
        !request.mainClass && std::any_of(changes.begin(), changes.end(), [](const auto& change) {
            return change.type == "MAIN-CLASS";
        });
    const MainClassChoice mainClass =
        nameGivenOtherwise ? MainClassChoice{}
                           : ChooseMainClass(request.mainClass, jar ? &*jar : nullptr,
                                             request.jarPath.value_or(""));
    composed.warnings = mainClass.warnings;
    if (jar)
        if (std::optional<std::string> warning = ClassPathWarning(*jar, changes, image))
            composed.warnings.push_back(std::move(*warning));
    if (IsChosen(request.launchSettings, "class-data-archive") && !image.HoldsIcons()) {
        if (jar)
            NameManifestFilesForTheArchive(changes, *jar, image, composed.notes);
        else if (std::optional<JarArchive> carried = CarriedJar(changes, image))
            NameManifestFilesForTheArchive(changes, *carried, image, composed.notes);
    }
    ManifestVmOptions manifestOptions;
    if (jar)
        if (const std::optional<std::string> manifest = ReadJarManifest(*jar))
            manifestOptions = ManifestVmOptionsOf(*manifest);
    if (mainClass.name)
        changes.push_back(TextChange("MAIN-CLASS",
                                     request.mainClass ? "--main-class" : "the jar's manifest",
                                     *mainClass.name));
    if (jar)
        changes.push_back({"CLASSES", "--jar", false, {}, FileSpan{jarFile, 0, jarFile->Size()}});
    AddDefaultMd5Sum(changes);
    if (request.vmOptions) {
        VmOptionsText options = ToEmbeddedForm(*request.vmOptions);
        for (const std::string& rewrite : options.rewrites)
            composed.notes.push_back("VM-OPTIONS: " + rewrite + ", the only form the VM takes");
        changes.push_back(TextChange("VM-OPTIONS", "--vm-options", options.text));
    }
    AddManifestVmOptions(manifestOptions, request, changes, image, composed);
    if (request.splashPath)
        changes.push_back({"SPLASH", "--splash", false, SplashPictureBytes(*request.splashPath)});
    const bool classPathGiven =
        std::any_of(changes.begin(), changes.end(),
                    [](const ResourceChange& change) { return change.origin == "--class-path"; });
    RefuseTwice(changes);
    RefuseMd5SumOutsideTheFolder(changes);
    if (IsChosen(settings, "class-data-archive"))
        RefuseArchiveOfUnreadableManifest(changes);

    std::vector<std::string> changedTypes;
    for (const ResourceChange& change : changes)
        changedTypes.push_back(change.type);
    ResourceList resources = image.Resources();
    Apply(resources, changes);
    MarkTextsAsUtf8(resources, changedTypes);
    if (!request.versionInfo.empty()) {
        RequireWindowsLauncher(image, "--version-info");
        ReplaceNumericType(resources, kVersionInfoType, kVersionInfoId,
                           BuildVersionInfo(request.versionInfo));
    }
    if (request.manifestPath) {
        RequireWindowsLauncher(image, "--manifest");
        Bytes manifest = ReadWholeFile(*request.manifestPath);
        CheckApplicationManifest(manifest);
        ReplaceNumericType(resources, kManifestType, kProcessManifestId, std::move(manifest));
    }
    if (request.iconPath) {
        RequireWindowsLauncher(image, "--icon");
        ReplaceIconGroup(resources, kApplicationIconGroup,
                         ParseIconFile(ReadWholeFile(*request.iconPath)));
    }
    RefuseEmptyClassPath(resources, noJar, image.HoldsIcons());
    WarnAboutTheJar(composed.warnings, resources, noJar, classPathGiven);
    composed.resources = std::move(resources);
    return composed;
}
