#include "payload/class_data_archive.h"

#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/trusted_file.h"
#include "payload/class_cache.h"
#include "payload/class_data_names.h"
#include "payload/class_data_options.h"
#include "platform/ansi_text.h"
#include "platform/app_data.h"
#include "platform/background_job.h"
#include "platform/cache_files.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/resources.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kVendorFolder = ".corvane";
constexpr const char* kArchiveFolder = "class-data";

std::string InFolder(const std::string& folder, std::string_view name) {
    return folder + platform::kDirSeparatorText + std::string(name);
}

bool FindArchiveFolder(std::string* folder) {
    const std::optional<std::string> userCache = platform::UserCacheFolder();
    std::string vendor, reason;
    if (!userCache) {
        Trace("Class-data archive: no per-user cache folder\n");
        return false;
    }
    if (!platform::OpenPrivateFolder(*userCache, kVendorFolder, &vendor, &reason) ||
        !platform::OpenPrivateFolder(vendor, kArchiveFolder, folder, &reason)) {
        Trace("Class-data archive: not used, %s\n", reason.c_str());
        return false;
    }
    return true;
}

// Calls visit with the size and time of every class path element that exists.
template <typename Visit> void ForEachClassPathStamp(const std::string& classPath, Visit visit) {
    std::size_t start = 0;
    while (start <= classPath.size()) {
        std::size_t end = classPath.find(platform::kPathListSeparator, start);
        if (end == std::string::npos)
            end = classPath.size();
        const std::string element = classPath.substr(start, end - start);
        if (!element.empty())
            if (const auto stamp = platform::StampOfFile(element.c_str()))
                visit(*stamp);
        start = end + 1;
    }
}

// The runtime (its path and version) and every class path element with its size and time: the
// VM matches an archive only against the same, so any change among them needs a new one.
std::string LaunchFingerprint(const char* jreHome, const std::string& version,
                              const std::string& classPath) {
    Fingerprint fingerprint;
    fingerprint.Add(jreHome);
    fingerprint.Add(version);
    fingerprint.Add(classPath);
    ForEachClassPathStamp(classPath, [&](const platform::FileStamp& stamp) {
        fingerprint.Add(stamp.size);
        fingerprint.Add(stamp.modified);
    });
    return fingerprint.Hex();
}

// The room a new archive is given: the runtime's base archive and twice the class path's bytes.
// A VM that runs out of room while it writes the archive at exit ends with status 1 and an error
// of its own instead of the program's status, so it is asked to write only where this fits.
std::uint64_t RoomForNewArchive(std::int64_t baseArchiveSize, const std::string& classPath) {
    std::uint64_t room = static_cast<std::uint64_t>(baseArchiveSize);
    ForEachClassPathStamp(classPath, [&](const platform::FileStamp& stamp) {
        room += 2 * static_cast<std::uint64_t>(stamp.size);
    });
    return room;
}

struct FolderScan {
    std::string archive; // a whole archive of this stem, empty when there is none
    std::vector<std::string> temporaries;
    // A launch mapped this stem's archive and never came back: its VM crashed, maybe on the
    // archive itself (a damaged one of the right size crashes every VM that maps it).
    bool mappedAndCrashed = false;
};

// A mark that nobody holds any more was left by a launch that did not come back.
bool LeftByCrashedLaunch(const std::string& markPath) {
    const platform::SystemResult<platform::OwnedFile> lock =
        platform::TryTakeFileLock(markPath.c_str());
    if (!lock)
        return false; // its launch still runs
    platform::RemovePrivateFile(markPath.c_str());
    return true;
}

// Removes what belongs to other versions, runtimes or class paths of this launcher and archives
// of this stem whose size is not the one their name states; finds the usable archive.
FolderScan ScanFolder(const std::string& folder, const std::string& baseName,
                      const std::string& stem, ArchiveMechanism mechanism) {
    const ArchiveEntryKind usable = mechanism == ArchiveMechanism::aotCache
                                        ? ArchiveEntryKind::aotCache
                                        : ArchiveEntryKind::archive;
    FolderScan scan;
    const auto open = platform::OpenFolderByPath(folder.c_str());
    if (!open)
        return scan;
    for (const std::string& name : platform::FindEntries(*open, {baseName.c_str()})) {
        const std::optional<ArchiveEntry> entry = ParseArchiveEntry(name, baseName);
        if (!entry)
            continue;
        const std::string path = InFolder(folder, name);
        const bool otherMechanism = (entry->kind == ArchiveEntryKind::archive ||
                                     entry->kind == ArchiveEntryKind::aotCache) &&
                                    entry->kind != usable;
        if (entry->stem != stem || otherMechanism) {
            Trace("Class-data archive: removing stale %s\n", path.c_str());
            platform::RemovePrivateFile(path.c_str());
            continue;
        }
        if (entry->kind == ArchiveEntryKind::temporary) {
            scan.temporaries.push_back(path);
        } else if (entry->kind == ArchiveEntryKind::mappedMark) {
            if (LeftByCrashedLaunch(path))
                scan.mappedAndCrashed = true;
        } else if (entry->kind == usable) {
            const platform::OwnFile file = platform::InspectOwnFile(path.c_str());
            if (file.usable && file.size == entry->size && scan.archive.empty()) {
                scan.archive = path;
            } else if (file.usable) {
                Trace("Class-data archive: removing damaged %s\n", path.c_str());
                platform::RemovePrivateFile(path.c_str());
            } else {
                Trace("Class-data archive: ignoring %s (not the user's own file)\n", path.c_str());
            }
        }
    }
    // At most one crashed launch per archive: the next one makes a new archive.
    if (scan.mappedAndCrashed && !scan.archive.empty()) {
        Trace("Class-data archive: removing %s, a launch that mapped it did not come back\n",
              scan.archive.c_str());
        platform::RemovePrivateFile(scan.archive.c_str());
        scan.archive.clear();
    }
    return scan;
}

// The base archive lies beside the VM library: classes.jsa, or classes_nocoops.jsa for a VM
// run without compressed object pointers. Its size, the larger when both are there.
std::optional<std::int64_t> BaseArchiveSize(const char* vmLibrary) {
    if (vmLibrary == nullptr)
        return std::nullopt;
    const std::string library = vmLibrary;
    const std::size_t slash = library.find_last_of(platform::kDirSeparator);
    const std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
    std::optional<std::int64_t> size;
    for (const char* name : {"classes.jsa", "classes_nocoops.jsa"})
        if (const auto stamp = platform::StampOfFile(InFolder(folder, name).c_str()))
            size = std::max(size.value_or(0), stamp->size);
    return size;
}

// -Xshare:off among the embedded options or in the environment the VM reads its options from.
bool SharingSwitchedOff(const ArchiveLaunch& launch) {
    constexpr std::string_view kOff = "-Xshare:off";
    for (int i = 0; i < launch.vmOptionCount; ++i)
        if (launch.vmOptions[i] != nullptr && launch.vmOptions[i] == kOff)
            return true;
    for (const char* variable : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"})
        if (const char* value = std::getenv(variable))
            if (std::string_view(value).find(kOff) != std::string_view::npos)
                return true;
    return false;
}

// The runtime's own java command, which makes the AOT cache; empty when it has none or one
// that others could have changed (it runs with the user's rights, like the VM library).
std::string RuntimeJavaCommand(const char* jreHome) {
    constexpr std::size_t kLargestJavaCommand = 4 << 20;
    if (jreHome == nullptr)
        return {};
    std::string java = std::string(jreHome) + platform::kDirSeparatorText + "bin" +
                       platform::kDirSeparatorText + "java";
    std::string refusal;
    if (!ReadTrustedFile(java.c_str(), kLargestJavaCommand, &refusal)) {
        Trace("Class-data archive: no AOT cache, %s: %s\n", java.c_str(),
              refusal.empty() ? "missing" : refusal.c_str());
        return {};
    }
    return java;
}

} // namespace

// The digest part of the archive's name for a launcher without a jar.
constexpr const char* kClassPathOnlyDigest = "classpath";

// Marks the archive as mapped by this launch until the VM comes back (Finish).
void ClassDataArchive::MarkArchiveMapped(const std::string& folder, const std::string& stem) {
    mappedMark_.aotCache.clear();
    mappedMark_.path = InFolder(folder, MappedArchiveMarkName(stem, platform::UniqueFileTag()));
    platform::SystemResult<platform::OwnedFile> lock =
        platform::TryTakeFileLock(mappedMark_.path.c_str());
    if (!lock)
        return;
    mappedMark_.lock = std::move(lock).Value();
    mappedMarkActive_.store(true);
}

ClassDataArchive::~ClassDataArchive() = default;

const std::vector<std::string>&
ClassDataArchive::Options(ArchiveMechanism mechanism, ArchiveRole role, const std::string& path) {
    optionTexts_ = ArchiveVmOptions(mechanism, role, path);
    return optionTexts_;
}

const std::vector<std::string>& ClassDataArchive::Use(ArchiveMechanism mechanism,
                                                      const std::string& folder,
                                                      const std::string& stem,
                                                      const std::string& archive) {
    Trace("Class-data archive: using %s\n", archive.c_str());
    MarkArchiveMapped(folder, stem);
    if (mechanism == ArchiveMechanism::aotCache) {
        mappedMark_.aotCache = archive;
        mappedMark_.folder = folder;
        mappedMark_.stem = stem;
    }
    return Options(mechanism, ArchiveRole::use, archive);
}

// Makes the AOT cache from the configuration the VM recorded, in a process of its own that
// outlives this one; it holds the writer's lock until the cache is in place.
void ClassDataArchive::StartAotCacheCreation() {
    const platform::OwnFile recorded = platform::InspectOwnFile(pending_.temporary.c_str());
    auto folder = platform::OpenFolderByPath(pending_.folder.c_str());
    if (!recorded.usable || recorded.size <= 0 || !folder) {
        Trace("Class-data archive: the VM recorded no training configuration\n");
        if (recorded.exists)
            platform::RemovePrivateFile(pending_.temporary.c_str());
        pending_.lock = platform::OwnedFile();
        return;
    }
    platform::BackgroundJob job;
    job.program = pending_.java;
    job.output = TemporaryArchiveName(pending_.stem, platform::UniqueFileTag());
    job.arguments =
        AotCacheCreationArguments(pending_.temporary, InFolder(pending_.folder, job.output),
                                  pending_.classPath, pending_.vmOptions);
    job.folder = *folder;
    job.publishedPrefix = pending_.stem + ".";
    job.publishedSuffix = ".aot";
    job.removeAfter = {pending_.temporaryName};
    // A cache that cannot be made here would have every launch record again.
    job.failureMark = DynamicArchiveFallbackName(pending_.stem);
    job.keepOpen = std::move(pending_.lock);
    if (platform::StartBackgroundJob(job)) {
        Trace("Class-data archive: making the AOT cache %s in the background\n",
              InFolder(pending_.folder, job.output).c_str());
        return;
    }
    Trace("Class-data archive: could not start making the AOT cache\n");
    platform::RemovePrivateFile(pending_.temporary.c_str());
    // The lock, which the job did not take, goes with it.
}

const std::vector<std::string>& ClassDataArchive::Prepare(const ArchiveLaunch& launch) {
    const std::string& version = launch.runtimeVersion;
    ArchiveMechanism mechanism =
        ChooseArchiveMechanism(launch.featureVersion, platform::kBackgroundJobsAvailable);
    // The cache is made by the runtime's own java command; a runtime without one (a jlink image
    // may leave it out) keeps the dynamic archive.
    const std::string java =
        mechanism == ArchiveMechanism::aotCache ? RuntimeJavaCommand(launch.jreHome) : "";
    if (mechanism == ArchiveMechanism::aotCache && java.empty())
        mechanism = ArchiveMechanism::dynamicArchive;
    if (mechanism == ArchiveMechanism::none) {
        Trace("Class-data archive: none for runtime version '%s'\n", version.c_str());
        return optionTexts_;
    }
    // A dynamic archive extends the runtime's own base archive: without it HotSpot 17 refuses to
    // start when asked to write one ("DynamicDumpSharedSpaces is unsupported ...").
    const std::optional<std::int64_t> baseArchiveSize = BaseArchiveSize(launch.vmLibrary);
    if (!baseArchiveSize || SharingSwitchedOff(launch)) {
        Trace("Class-data archive: none, the runtime shares no classes of its own\n");
        return optionTexts_;
    }
    // A launcher that runs its class path in place has no cache file and so no digest: its
    // archive is known by the class path alone, which the fingerprint covers (and the VM checks
    // each element's size and time).
    const char* digest = launch.cacheDigest;
    if (digest == nullptr)
        digest = kClassPathOnlyDigest;
    std::string folder;
    if (digest == nullptr || !FindArchiveFolder(&folder))
        return optionTexts_;
    const std::string baseName = GetExecutableBaseName();
    const std::string classPath = launch.classPath ? launch.classPath : "";
    const std::string stem =
        ArchiveStem(baseName, digest, LaunchFingerprint(launch.jreHome, version, classPath));
    // The VM reads the archive's path in the ANSI code page (bridge/vm_option_text.h), and a
    // path it cannot be handed would end the launch, which runs as well without an archive.
    if (std::string ansi; !platform::Utf8ToAnsiExactly(InFolder(folder, stem), &ansi)) {
        Trace("Class-data archive: not used, %s has characters outside the ANSI code page %u\n",
              InFolder(folder, stem).c_str(), platform::AnsiCodePage());
        return optionTexts_;
    }
    if (mechanism == ArchiveMechanism::aotCache &&
        platform::InspectOwnFile(InFolder(folder, DynamicArchiveFallbackName(stem)).c_str())
            .usable) {
        Trace("Class-data archive: no AOT cache for this version, the dynamic archive instead\n");
        mechanism = ArchiveMechanism::dynamicArchive;
    }
    FolderScan scan = ScanFolder(folder, baseName, stem, mechanism);
    if (!scan.archive.empty())
        return Use(mechanism, folder, stem, scan.archive);
    const std::string lockPath = InFolder(folder, ArchiveLockName(stem));
    platform::SystemResult<platform::OwnedFile> lock = platform::TryTakeFileLock(lockPath.c_str());
    if (!lock) {
        Trace("Class-data archive: another launch is writing it, this one runs without\n");
        return optionTexts_;
    }
    // Another launch may have written the archive and let go of the lock between the look above
    // and taking the lock: look again, or two launches would each write one.
    scan = ScanFolder(folder, baseName, stem, mechanism);
    if (!scan.archive.empty()) {
        lock = platform::OwnedFile();
        return Use(mechanism, folder, stem, scan.archive);
    }
    // Only the holder of the lock writes, so temporaries left behind are of launches that died.
    for (const std::string& temporary : scan.temporaries)
        platform::RemovePrivateFile(temporary.c_str());
    // An AOT cache needs room for its training configuration beside it, about as large.
    const std::uint64_t room = RoomForNewArchive(*baseArchiveSize, classPath) *
                               (mechanism == ArchiveMechanism::aotCache ? 2 : 1);
    if (const auto free = platform::FreeBytesInFolder(folder); free && *free < room) {
        lock = platform::OwnedFile();
        Trace("Class-data archive: not written, %llu bytes free where it needs %llu: %s\n",
              static_cast<unsigned long long>(*free), static_cast<unsigned long long>(room),
              folder.c_str());
        return optionTexts_;
    }
    pending_.mechanism = mechanism;
    pending_.folder = folder;
    pending_.stem = stem;
    pending_.temporaryName = TemporaryArchiveName(stem, platform::UniqueFileTag());
    pending_.temporary = InFolder(folder, pending_.temporaryName);
    pending_.lock = std::move(lock).Value();
    if (mechanism == ArchiveMechanism::aotCache) {
        pending_.java = java;
        pending_.classPath = classPath;
        for (int i = 0; i < launch.vmOptionCount; ++i)
            if (launch.vmOptions[i] != nullptr)
                pending_.vmOptions.emplace_back(launch.vmOptions[i]);
        pendingActive_.store(true);
        Trace("Class-data archive: the VM records its training in %s (runtime %s)\n",
              pending_.temporary.c_str(), version.c_str());
        return Options(mechanism, ArchiveRole::record, pending_.temporary);
    }
    pendingActive_.store(true);
    Trace("Class-data archive: the VM writes %s (runtime %s)\n", pending_.temporary.c_str(),
          version.c_str());
    return Options(mechanism, ArchiveRole::write, pending_.temporary);
}

void ClassDataArchive::Finish() {
    // The VM came back: whatever it mapped did not crash it.
    if (mappedMarkActive_.exchange(false)) {
        platform::RemovePrivateFile(mappedMark_.path.c_str());
        mappedMark_.lock = platform::OwnedFile();
    }
    if (!pendingActive_.exchange(false))
        return;
    if (pending_.mechanism == ArchiveMechanism::aotCache) {
        StartAotCacheCreation();
        return;
    }
    const platform::OwnFile written = platform::InspectOwnFile(pending_.temporary.c_str());
    if (written.usable && written.size > 0) {
        const std::string archive = ArchiveFileName(pending_.stem, written.size);
        const auto folder = platform::OpenFolderByPath(pending_.folder.c_str());
        if (folder &&
            platform::ReplaceEntry(*folder, pending_.temporaryName.c_str(), archive.c_str()))
            Trace("Class-data archive: written %s\n", InFolder(pending_.folder, archive).c_str());
    } else {
        Trace("Class-data archive: the VM wrote none\n");
    }
    if (written.exists)
        platform::RemovePrivateFile(pending_.temporary.c_str());
    pending_.lock = platform::OwnedFile();
}

bool ClassDataArchive::CacheHandedOver() const {
    return mappedMarkActive_.load() && !mappedMark_.aotCache.empty();
}

void ClassDataArchive::NoteSharing(bool sharing) {
    if (sharing || !CacheHandedOver())
        return;
    // The VM runs without sharing any class at all, slower than with none asked for: the next
    // launch records a new cache, or, when a cache of this version was rejected before (made
    // for settings the VM does not take, not damaged), uses the dynamic archive instead of
    // recording at every other launch.
    Trace("Class-data archive: removing %s, the runtime did not map it\n",
          mappedMark_.aotCache.c_str());
    platform::RemovePrivateFile(mappedMark_.aotCache.c_str());
    const std::string rejected =
        InFolder(mappedMark_.folder, AotCacheRejectedMarkName(mappedMark_.stem));
    const bool before = platform::InspectOwnFile(rejected.c_str()).usable;
    const auto folder = platform::OpenFolderByPath(mappedMark_.folder.c_str());
    if (!folder)
        return;
    const std::string mark = before ? DynamicArchiveFallbackName(mappedMark_.stem)
                                    : AotCacheRejectedMarkName(mappedMark_.stem);
    // An empty file: its name is the mark.
    (void)platform::CreateNewFileIn(*folder, mark.c_str());
}
