#include "runtime/installed_java.h"

#include "core/diagnostics.h"
#include "core/path_names.h"
#include "platform/environment.h"
#include "platform/file_bytes.h"
#include "platform/file_status.h"
#include "runtime/jre_layout.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/system_runtimes.h"
#include "runtime/bounded_path.h"
#include "runtime/installer_registry_table.h"
#include "runtime/jre_home.h"
#include "runtime/library_bitness.h"
#include "runtime/runtime_candidate.h"
#include "runtime/search_log.h"

#include <algorithm>
#include <set>

namespace {

bool IsSeparator(char c) {
    return c == platform::kDirSeparator || c == '/';
}

// Installers write homes with a trailing separator; the launcher composes paths without one.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string ViewName(platform::RegistryView view) {
    return view == platform::RegistryView::Bits64 ? "64-bit view" : "32-bit view";
}

class CandidateList {
  public:
    void Add(const std::string& home, const std::string& place, SearchedPlaceKind kind) {
        const std::string trimmed = WithoutTrailingSeparators(home);
        const std::string identity = platform::ResolvedPath(trimmed.c_str()).value_or(trimmed);
        if (seen_.insert(identity).second)
            candidates_.push_back({trimmed, place, kind});
    }
    std::vector<RuntimeCandidate> Take() { return std::move(candidates_); }

  private:
    std::vector<RuntimeCandidate> candidates_;
    std::set<std::string> seen_;
};

void AddRegistryShape(CandidateList& list, const InstallerRegistryShape& shape,
                      platform::RegistryView view, SearchLog& searched) {
    constexpr SearchedPlaceKind kKind = SearchedPlaceKind::kRegistry;
    searched.NoteArea(kKind, "the registry");
    const std::string keyPlace =
        std::string("HKLM\\") + shape.versionsKey + " (" + ViewName(view) + ")";
    const platform::SystemResult<platform::OwnedRegistryKey> versions =
        platform::OpenMachineRegistryKeyInView(shape.versionsKey, view);
    if (!versions) {
        searched.Note(kKind, keyPlace, "no such key");
        return;
    }
    const std::string_view prefix = shape.versionPrefix;
    bool anyVersion = false;
    for (const std::string& version : platform::RegistrySubKeyNames(versions->Get())) {
        if (!std::string_view(version).starts_with(prefix))
            continue;
        anyVersion = true;
        std::string subKey = version;
        if (shape.belowVersion[0] != '\0')
            subKey += std::string("\\") + shape.belowVersion;
        const std::string place = std::string("HKLM\\") + shape.versionsKey + "\\" + subKey + "\\" +
                                  shape.homeValue + " (" + ViewName(view) + ")";
        const platform::SystemResult<platform::OwnedRegistryKey> versionKey =
            platform::OpenRegistrySubKeyInView(versions->Get(), subKey.c_str(), view);
        const std::optional<std::string> home =
            versionKey ? ReadRegistryString(versionKey->Get(), shape.homeValue) : std::nullopt;
        if (!home)
            searched.Note(kKind, place, "no readable value");
        else
            list.Add(*home, place, kKind);
    }
    if (!anyVersion)
        searched.Note(kKind, keyPlace, "no version registered");
}

void AddJavaHome(CandidateList& list, SearchLog& searched) {
    const auto javaHome = platform::EnvironmentText("JAVA_HOME");
    constexpr SearchedPlaceKind kKind = SearchedPlaceKind::kJavaHome;
    if (!javaHome || javaHome->empty()) {
        const char* state = javaHome ? "empty" : "not set";
        searched.NoteArea(kKind, std::string("JAVA_HOME (") + state + ")");
        searched.Note(kKind, "JAVA_HOME", state);
    } else {
        searched.NoteArea(kKind, "JAVA_HOME");
        list.Add(*javaHome, "JAVA_HOME", kKind);
    }
}

std::string Unquoted(std::string entry) {
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
        return entry.substr(1, entry.size() - 2);
    return entry;
}

// The first java command on PATH, as a shell would run it, and the runtime that holds it.
void AddJavaOnPath(CandidateList& list, SearchLog& searched) {
    constexpr SearchedPlaceKind kKind = SearchedPlaceKind::kPath;
    searched.NoteArea(kKind, "PATH");
    const std::string path = platform::EnvironmentText("PATH").value_or("");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(platform::kPathListSeparator, start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = Unquoted(path.substr(start, end - start));
        start = end + 1;
        if (folder.empty())
            continue;
        const std::string command =
            WithoutTrailingSeparators(folder) + platform::kDirSeparatorText + kJavaCommandName;
        const auto resolved = platform::ResolvedPath(command.c_str());
        if (!resolved)
            continue;
        // <home>/bin/java: two levels up.
        const std::string place = "PATH (" + *resolved + ")";
        if (const auto home = AncestorFolder(*resolved, 2); home && !home->empty())
            list.Add(*home, place, kKind);
        else
            searched.Note(kKind, place, "not in a runtime's bin folder");
        return;
    }
    searched.Note(kKind, "PATH", std::string("no ") + kJavaCommandName);
}

void AddSystemRuntimeFolders(CandidateList& list, SearchLog& searched) {
    constexpr SearchedPlaceKind kKind = SearchedPlaceKind::kSystemRuntimes;
    for (const std::string& folder : platform::SystemRuntimeFolders()) {
        searched.NoteArea(kKind, folder);
        auto entries = platform::ListFolder(folder.c_str());
        if (!entries) {
            searched.Note(kKind, folder, "no such folder");
            continue;
        }
        std::sort(entries->begin(), entries->end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        for (const platform::FolderEntry& entry : *entries)
            if (entry.isFolder)
                list.Add(folder + platform::kDirSeparatorText + entry.name,
                         folder + platform::kDirSeparatorText + entry.name, kKind);
    }
}

} // namespace

std::vector<RuntimeCandidate> InstalledRuntimeCandidates(SearchLog& searched) {
    CandidateList list;
    constexpr platform::RegistryView kOwnView = kLauncherBitness == LibraryBitness::Bits64
                                                    ? platform::RegistryView::Bits64
                                                    : platform::RegistryView::Bits32;
    constexpr platform::RegistryView kOtherView = kOwnView == platform::RegistryView::Bits64
                                                      ? platform::RegistryView::Bits32
                                                      : platform::RegistryView::Bits64;
    for (platform::RegistryView view : {kOwnView, kOtherView})
        for (const InstallerRegistryShape& shape : kInstallerRegistryShapes)
            AddRegistryShape(list, shape, view, searched);
    AddJavaHome(list, searched);
    AddJavaOnPath(list, searched);
    AddSystemRuntimeFolders(list, searched);
    return list.Take();
}

std::optional<std::string> FindInstalledJava(const JavaSearchOptions& options,
                                             SearchLog& searched) {
    const std::vector<RuntimeCandidate> candidates = InstalledRuntimeCandidates(searched);
    std::vector<std::optional<std::vector<int>>> accepted;
    for (const RuntimeCandidate& candidate : candidates) {
        CandidateCheck check = CheckInstalledRuntime(candidate.home, options.versionRange);
        if (check.refusal.empty() && candidate.home.size() > kMaxRuntimePathLength) {
            check.refusal = "path too long";
            check.userWords = "one whose path is too long";
        }
        if (!check.refusal.empty()) {
            Trace("Passed over %s from %s: %s\n", candidate.home.c_str(), candidate.place.c_str(),
                  check.refusal.c_str());
            // A folder of the system's runtimes is its own place.
            const std::string place = candidate.place == candidate.home
                                          ? candidate.home
                                          : candidate.place + " " + candidate.home;
            searched.NoteRefusedRuntime(candidate.kind, place, check.refusal, check.userWords);
            accepted.emplace_back();
        } else {
            Trace("Installed runtime %s from %s\n", candidate.home.c_str(),
                  candidate.place.c_str());
            accepted.emplace_back(check.version);
        }
    }
    const auto chosen = ChooseRuntime(accepted, options.versionRange.has_value());
    if (!chosen)
        return std::nullopt;
    Trace("Using installed runtime %s from %s\n", candidates[*chosen].home.c_str(),
          candidates[*chosen].place.c_str());
    return candidates[*chosen].home;
}
