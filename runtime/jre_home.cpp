#include "runtime/jre_home.h"

#include "core/diagnostics.h"
#include "core/path_names.h"
#include "platform/file_status.h"
#include "runtime/jre_layout.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "runtime/bounded_path.h"
#include "runtime/installed_java.h"
#include "runtime/runtime_candidate.h"
#include "runtime/runtime_keys.h"
#include "runtime/trusted_chain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A line about one registry key. A launcher whose vendor chose launch settings tells its user
// about the search in one report: these lines go to the trace there (the channel says so).
#define SearchNotice(...) NoteLine(ReportChannel::kSearchNotice, __VA_ARGS__)

constexpr SearchedPlaceKind kBeside = SearchedPlaceKind::kBesideApplication;
constexpr SearchedPlaceKind kRegistry = SearchedPlaceKind::kRegistry;

constexpr const char* kMakerKeys[] = {
    "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment",
    "SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment",
};

// A runtime beside the launcher runs with the user's rights, so it is taken only when nobody
// else could have put it there or changed it: every folder from the root down to the home (as
// given and with links resolved), the folder of the java library and of the VM folders, the java
// library, jvm.cfg and the release file must all pass the trust check. (The VM library itself is
// checked once it is chosen.)
bool IsTrustedPrivateRuntime(const std::string& home, RuntimeRequirement* requirement) {
    const std::string sep = platform::kDirSeparatorText;
    TrustVerdict verdict = CheckTrustedChain(home, kJavaLibraryInHome);
    if (verdict.Trusted())
        verdict = CheckTrustedChainIfPresent(home, sep + "lib" + sep + "jvm.cfg");
    if (verdict.Trusted())
        verdict = CheckTrustedChainIfPresent(home, sep + kReleaseFileName);
    if (verdict.Trusted())
        return true;
    RefusePrivateRuntime(home, verdict, requirement);
    return false;
}

// A probe path of the private runtime exists; one that does not is noted for the message.
bool ProbeExists(std::initializer_list<std::string_view> pieces, SearchLog& searched) {
    const std::optional<std::string> probe = ComposePath(pieces);
    if (!probe) {
        searched.Note(kBeside, std::string(*pieces.begin()) + "...", "path too long");
        return false;
    }
    if (platform::PathHasFileStatus(probe->c_str()))
        return true;
    searched.Note(kBeside, *probe, "missing");
    return false;
}

void NoteRefusedPrivateRuntime(RuntimeRequirement& requirement) {
    requirement.searched.NoteRefusedRuntime(
        kBeside, "the private runtime " + requirement.refusedHome,
        requirement.refusal.refusedPath + " is " +
            platform::DescribeFileTrust(requirement.refusal.trust),
        "the one beside the application, which other users could change");
}

// The launcher home holds the runtime itself or the runtime in its "jre" folder; a runtime
// that fails the trust check counts as none, and the next place is tried.
std::optional<std::string> FindPrivateJre(RuntimeRequirement* requirement) {
    requirement->searched.NoteArea(kBeside, "the runtime beside the application");
    const std::optional<std::string> launcherHome = GetLauncherHome();
    if (!launcherHome) {
        requirement->searched.Note(kBeside, "private runtime", "the launcher has no parent folder");
        return std::nullopt;
    }
    if (!requirement->refusedHome.empty()) {
        NoteRefusedPrivateRuntime(*requirement);
        return std::nullopt;
    }
    if (ProbeExists({*launcherHome, kJavaLibraryInHome}, requirement->searched)) {
        if (IsTrustedPrivateRuntime(*launcherHome, requirement))
            return launcherHome;
        NoteRefusedPrivateRuntime(*requirement);
    }
    if (!ProbeExists({*launcherHome, kPrivateJreFolder, kJavaLibraryInHome}, requirement->searched))
        return std::nullopt;
    std::optional<std::string> home = ComposePath({*launcherHome, kPrivateJreFolder});
    if (home && !IsTrustedPrivateRuntime(*home, requirement)) {
        NoteRefusedPrivateRuntime(*requirement);
        return std::nullopt;
    }
    return home;
}

Report RuntimeNotFound(const RuntimeRequirement& requirement) {
    // The launch's own report says it all to the end user, once: this one has no text then.
    if (AreReportsForEndUsers())
        return Report{.text = {}, .exitCode = ExitCode::kNoJavaRuntime};
    if (requirement.refusedHome.empty())
        return ErrorReport(ExitCode::kNoJavaRuntime, "Error: could not find java.dll\n");
    return ErrorReport(ExitCode::kNoJavaRuntime,
                       "Error: could not find java.dll\nThe Java runtime in %s is not used: %s is "
                       "%s.\n",
                       requirement.refusedHome.c_str(), requirement.refusal.refusedPath.c_str(),
                       platform::DescribeFileTrust(requirement.refusal.trust));
}

// With a version range set, a runtime found in one of the usual places is taken only when its
// release file names a version in the range; one passed over lets the search go on.
std::optional<std::string> InVersionRange(std::optional<std::string> home, const std::string& place,
                                          SearchedPlaceKind kind, RuntimeRequirement& requirement) {
    const auto& range = requirement.options.versionRange;
    if (!home || !range)
        return home;
    const CandidateCheck check = CheckRuntimeVersion(home->c_str(), range);
    if (check.refusal.empty())
        return home;
    Trace("Passed over %s from %s: %s\n", home->c_str(), place.c_str(), check.refusal.c_str());
    requirement.searched.NoteRefusedRuntime(kind, place + " " + *home, check.refusal,
                                            check.userWords);
    return std::nullopt;
}

std::string MachineKeyPlace(const char* keyName, const char* subKey = nullptr,
                            const char* value = nullptr) {
    std::string place = std::string("HKLM\\") + keyName;
    for (const char* piece : {subKey, value})
        if (piece)
            place += std::string("\\") + piece;
    return place;
}

} // namespace

std::optional<std::string> GetLauncherHome() {
    const platform::SystemResult<std::string> path = platform::ExecutablePath();
    if (!path || path->size() > kMaxRuntimePathLength)
        return std::nullopt;
    // Drop the executable's file name, then its folder: the home is the folder above "bin".
    return AncestorFolder(*path, 2);
}

std::optional<std::string> ReadRegistryString(platform::RegistryKey key, const char* valueName) {
    std::uint32_t type = 0;
    std::uint32_t storedSize = 0;
    if (!platform::QueryRegistryValueInfo(key, valueName, &type, &storedSize))
        return std::nullopt;
    if (type != platform::kRegistryTypeString || storedSize > kMaxRuntimePathLength)
        return std::nullopt;
    // Room for a value that grew a little since its size was asked: it is read up to the limit.
    std::string text(kMaxRuntimePathLength + 1, '\0');
    std::uint32_t readSize = static_cast<std::uint32_t>(text.size());
    if (!platform::QueryRegistryValueData(key, valueName, text.data(), &readSize))
        return std::nullopt;
    // A value stored without its terminating zero still reads as a whole text: its bytes alone.
    text.resize(std::min<std::size_t>(readSize, kMaxRuntimePathLength));
    text.resize(std::strlen(text.c_str()));
    return text;
}

Result<std::string> GetJREHome(const char* keyName, std::optional<std::string>* requiredVersion,
                               SearchLog& searched) {
    searched.NoteArea(kRegistry, "the registry");
    const std::unique_ptr<RuntimeKey> key = OpenRuntimeKey(keyName);
    if (key == nullptr) {
        searched.Note(kRegistry, MachineKeyPlace(keyName), "no such key");
        return SearchNotice("GetJREHome(): Error opening registry key '%s'\n", keyName);
    }
    const std::optional<std::string> version = key->ReadValue("CurrentVersion");
    if (!version) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, nullptr, "CurrentVersion"),
                      "missing or not a short REG_SZ");
        return SearchNotice("Failed reading value of registry key:\n\t%s\\CurrentVersion\n",
                            keyName);
    }
    Trace("Current Version : %s\n", version->c_str());

    ReportLines notes;
    if (!requiredVersion->has_value())
        *requiredVersion = *version;
    else if (**requiredVersion != *version)
        notes.push_back(SearchNotice(
            "Registry key '%s\\CurrentVersion' has value '%s', but '%s' is required.\n", keyName,
            version->c_str(), (*requiredVersion)->c_str()));
    const char* required = (*requiredVersion)->c_str();

    if (!key->OpenVersion(required)) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, required), "no such key");
        return Result<std::string>(
            SearchNotice("GetJREHome(): Error opening registry key '%s\\%s'\n", keyName, required),
            std::move(notes));
    }
    std::optional<std::string> home = key->ReadVersionValue("JavaHome");
    if (!home) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, required, "JavaHome"),
                      "missing or not a short REG_SZ");
        return Result<std::string>(
            SearchNotice("Failed reading value of registry key:\n\t%s\\%s\\JavaHome\n", keyName,
                         required),
            std::move(notes));
    }
    Trace("Found java home %s\n", home->c_str());

    if (IsDebugTraceEnabled() && !key->ReadVersionValue("MicroVersion"))
        Trace("Warning: Can't read MicroVersion\n");
    return Result<std::string>(std::move(*home), std::move(notes));
}

void RefusePrivateRuntime(const std::string& home, const TrustVerdict& verdict,
                          RuntimeRequirement* requirement) {
    Trace("Private JRE %s not used: %s is %s\n", home.c_str(), verdict.refusedPath.c_str(),
          platform::DescribeFileTrust(verdict.trust));
    requirement->refusedHome = home;
    requirement->refusal = verdict;
}

namespace {

// The runtime home one registry key names, when it is in the version range. What the key said
// is added to notes.
std::optional<std::string> FoundInRegistry(const char* keyName, RuntimeRequirement& requirement,
                                           ReportLines& notes) {
    Result<std::string> read =
        GetJREHome(keyName, &requirement.requiredJreVersion, requirement.searched);
    notes.insert(notes.end(), read.Notes().begin(), read.Notes().end());
    if (!read) {
        notes.push_back(read.GetReport());
        return std::nullopt;
    }
    return InVersionRange(std::move(read).Value(), MachineKeyPlace(keyName), kRegistry,
                          requirement);
}

} // namespace

Result<FoundRuntime> FindJREPath(RuntimeRequirement* requirement) {
    // A search after a refused VM library starts over: its report names what it looked at.
    requirement->searched.Forget();
    ReportLines notes;
    std::optional<std::string> home =
        InVersionRange(FindPrivateJre(requirement), "the private runtime", kBeside, *requirement);
    const RuntimeSource source = home ? RuntimeSource::kPrivate : RuntimeSource::kRegistry;
    for (const char* makerKey : kMakerKeys) {
        if (home)
            break;
        home = FoundInRegistry(makerKey, *requirement, notes);
    }
    if (!home && requirement->publicJreAllowed) {
        home = FoundInRegistry(kPublicJreKey, *requirement, notes);
        if (home)
            notes.push_back(
                NoteLine(ReportChannel::kNotice, "Using public JRE from %s\n", home->c_str()));
    }
    if (!home && requirement->options.findInstalledJava)
        home = FindInstalledJava(requirement->options, requirement->searched);
    if (!home)
        return Result<FoundRuntime>(RuntimeNotFound(*requirement), std::move(notes));
    DebugTrace("JRE path is %s\n", home->c_str());
    return Result<FoundRuntime>(FoundRuntime{.home = std::move(*home), .source = source},
                                std::move(notes));
}
