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

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kScratchBufferSize = 1024;
constexpr int kRegistryValueBufferSize = 1024;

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
    RefusePrivateRuntime(home.c_str(), verdict, requirement);
    return false;
}

// A probe path of the private runtime exists; one that does not is noted for the message.
bool ProbeExists(char* probe, int size, std::initializer_list<const char*> pieces,
                 SearchLog& searched) {
    if (!ComposePath(probe, size, pieces)) {
        searched.Note(kBeside, std::string(*pieces.begin()) + "...", "path too long");
        return false;
    }
    if (platform::PathHasFileStatus(probe))
        return true;
    searched.Note(kBeside, probe, "missing");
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
bool FindPrivateJre(char* buffer, int size, RuntimeRequirement* requirement) {
    requirement->searched.NoteArea(kBeside, "the runtime beside the application");
    if (!GetLauncherHome(buffer, size)) {
        requirement->searched.Note(kBeside, "private runtime", "the launcher has no parent folder");
        return false;
    }
    if (!requirement->refusedHome.empty()) {
        NoteRefusedPrivateRuntime(*requirement);
        return false;
    }
    char probe[kScratchBufferSize];
    if (ProbeExists(probe, sizeof probe, {buffer, kJavaLibraryInHome}, requirement->searched)) {
        if (IsTrustedPrivateRuntime(buffer, requirement))
            return true;
        NoteRefusedPrivateRuntime(*requirement);
    }
    char home[kScratchBufferSize];
    if (!ProbeExists(probe, sizeof probe, {buffer, kPrivateJreFolder, kJavaLibraryInHome},
                     requirement->searched) ||
        !ComposePath(home, sizeof home, {buffer, kPrivateJreFolder}))
        return false;
    if (!IsTrustedPrivateRuntime(home, requirement)) {
        NoteRefusedPrivateRuntime(*requirement);
        return false;
    }
    return ComposePath(buffer, size, {home});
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
bool InVersionRange(const char* home, const char* place, SearchedPlaceKind kind,
                    RuntimeRequirement& requirement) {
    const auto& range = requirement.options.versionRange;
    if (!range)
        return true;
    const CandidateCheck check = CheckRuntimeVersion(home, range);
    if (check.refusal.empty())
        return true;
    Trace("Passed over %s from %s: %s\n", home, place, check.refusal.c_str());
    requirement.searched.NoteRefusedRuntime(kind, std::string(place) + " " + home, check.refusal,
                                            check.userWords);
    return false;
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

bool GetLauncherHome(char* buffer, int size) {
    if (size <= 0)
        return false;
    if (!platform::GetExecutablePath(buffer, static_cast<std::size_t>(size))) {
        buffer[0] = '\0';
        return false;
    }
    // Drop the executable's file name, then its folder: the home is the folder above "bin". It
    // is a prefix of the path, so it fits the buffer.
    const std::optional<std::string> home = AncestorFolder(buffer, 2);
    if (!home) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, home->c_str(), home->size() + 1);
    return true;
}

bool ReadRegistryString(platform::RegistryKey key, const char* valueName, char* buffer, int size) {
    std::uint32_t type = 0;
    std::uint32_t storedSize = 0;
    if (size <= 0 || !platform::QueryRegistryValueInfo(key, valueName, &type, &storedSize))
        return false;
    if (type != platform::kRegistryTypeString)
        return false;
    if (storedSize >= static_cast<std::uint32_t>(size))
        return false;
    std::uint32_t readSize = static_cast<std::uint32_t>(size);
    if (!platform::QueryRegistryValueData(key, valueName, buffer, &readSize))
        return false;
    // A value stored without its terminating zero still reads as a terminated text: the size
    // test above leaves room for one.
    buffer[readSize < static_cast<std::uint32_t>(size) ? readSize : size - 1] = '\0';
    return true;
}

Status GetJREHome(char* buffer, int size, const char* keyName,
                  std::optional<std::string>* requiredVersion, SearchLog& searched) {
    searched.NoteArea(kRegistry, "the registry");
    const std::unique_ptr<RuntimeKey> key = OpenRuntimeKey(keyName);
    if (key == nullptr) {
        searched.Note(kRegistry, MachineKeyPlace(keyName), "no such key");
        return SearchNotice("GetJREHome(): Error opening registry key '%s'\n", keyName);
    }
    char version[kRegistryValueBufferSize];
    if (!key->ReadValue("CurrentVersion", version, sizeof version)) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, nullptr, "CurrentVersion"),
                      "missing or not a short REG_SZ");
        return SearchNotice("Failed reading value of registry key:\n\t%s\\CurrentVersion\n",
                            keyName);
    }
    Trace("Current Version : %s\n", version);

    ReportLines notes;
    if (!requiredVersion->has_value())
        *requiredVersion = version;
    else if (**requiredVersion != version)
        notes.push_back(SearchNotice(
            "Registry key '%s\\CurrentVersion' has value '%s', but '%s' is required.\n", keyName,
            version, (*requiredVersion)->c_str()));
    const char* required = (*requiredVersion)->c_str();

    if (!key->OpenVersion(required)) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, required), "no such key");
        return Status(
            SearchNotice("GetJREHome(): Error opening registry key '%s\\%s'\n", keyName, required),
            std::move(notes));
    }
    if (!key->ReadVersionValue("JavaHome", buffer, size)) {
        searched.Note(kRegistry, MachineKeyPlace(keyName, required, "JavaHome"),
                      "missing or not a short REG_SZ");
        return Status(SearchNotice("Failed reading value of registry key:\n\t%s\\%s\\JavaHome\n",
                                   keyName, required),
                      std::move(notes));
    }
    Trace("Found java home %s\n", buffer);

    if (IsDebugTraceEnabled()) {
        char microVersion[kRegistryValueBufferSize];
        if (!key->ReadVersionValue("MicroVersion", microVersion, sizeof microVersion))
            Trace("Warning: Can't read MicroVersion\n");
    }
    return Status(std::move(notes));
}

void RefusePrivateRuntime(const char* home, const TrustVerdict& verdict,
                          RuntimeRequirement* requirement) {
    Trace("Private JRE %s not used: %s is %s\n", home, verdict.refusedPath.c_str(),
          platform::DescribeFileTrust(verdict.trust));
    requirement->refusedHome = home;
    requirement->refusal = verdict;
}

namespace {

// Reads a runtime's home from one registry key: found and in the version range. What the key
// said is added to notes.
bool FoundInRegistry(char* buffer, int size, const char* keyName, RuntimeRequirement& requirement,
                     ReportLines& notes) {
    const Status read =
        GetJREHome(buffer, size, keyName, &requirement.requiredJreVersion, requirement.searched);
    notes.insert(notes.end(), read.Notes().begin(), read.Notes().end());
    if (!read) {
        notes.push_back(read.GetReport());
        return false;
    }
    return InVersionRange(buffer, MachineKeyPlace(keyName).c_str(), kRegistry, requirement);
}

} // namespace

Result<RuntimeSource> FindJREPath(char* buffer, int size, RuntimeRequirement* requirement) {
    // A search after a refused VM library starts over: its report names what it looked at.
    requirement->searched.Forget();
    ReportLines notes;
    bool found = FindPrivateJre(buffer, size, requirement) &&
                 InVersionRange(buffer, "the private runtime", kBeside, *requirement);
    const RuntimeSource source = found ? RuntimeSource::kPrivate : RuntimeSource::kRegistry;
    for (const char* makerKey : kMakerKeys) {
        if (found)
            break;
        found = FoundInRegistry(buffer, size, makerKey, *requirement, notes);
    }
    if (!found && requirement->publicJreAllowed) {
        found = FoundInRegistry(buffer, size, kPublicJreKey, *requirement, notes);
        if (found)
            notes.push_back(NoteLine(ReportChannel::kNotice, "Using public JRE from %s\n", buffer));
    }
    if (!found && requirement->options.findInstalledJava)
        found = FindInstalledJava(buffer, size, requirement->options, requirement->searched);
    if (!found)
        return Result<RuntimeSource>(RuntimeNotFound(*requirement), std::move(notes));
    DebugTrace("JRE path is %s\n", buffer);
    return Result<RuntimeSource>(source, std::move(notes));
}
