// The class-data archive: the VM's own record of the application's classes, made by the VM on the
// first launch of an application version and mapped by every later one, so that the classes are
// neither parsed nor verified again. Chosen at packing time; a launcher packed without it never
// gets here. A missing, stale or damaged archive never fails a launch: the VM's own checks
// decide, silently, and the trace says what was chosen.
#pragma once

#include "payload/class_data_options.h"
#include "platform/cache_files.h"

#include <atomic>
#include <string>
#include <vector>

// What the launch knows when it decides about the archive.
struct ArchiveLaunch {
    const char* jreHome = nullptr;   // the runtime found
    const char* vmLibrary = nullptr; // the VM library chosen from its jvm.cfg
    std::string runtimeVersion;      // JAVA_VERSION of the runtime's release file
    int featureVersion = 0;          // its feature release (17 for "17.0.15")
    const char* classPath = nullptr; // the complete class path text
    int vmOptionCount = 0;           // the embedded options that go to the VM as they are
    char** vmOptions = nullptr;
    const char* cacheDigest = nullptr; // the digest text that named the cache file, if any
};

// One launch's archive: what it asked the VM for and what it must finish once the VM has ended.
class ClassDataArchive {
  public:
    ClassDataArchive() = default;
    ClassDataArchive(const ClassDataArchive&) = delete;
    ClassDataArchive& operator=(const ClassDataArchive&) = delete;
    ~ClassDataArchive();

    // The archive's VM options, none when no archive can be used or written. The texts stay
    // valid while this lives. Call once, before the VM is created.
    const std::vector<std::string>& Prepare(const ArchiveLaunch& launch);

    // After the VM has ended (it writes a new archive while it shuts down): moves the archive
    // that this launch had the VM write into place, whole. Safe to call from the exit hook and
    // again after the VM was destroyed; only the first call acts.
    void Finish();

    // Whether this launch handed the VM an AOT cache to map.
    bool CacheHandedOver() const;

    // After the VM was created, whether it shares classes: a VM handed an AOT cache that it
    // rejects (damaged inside, or made for other settings) shares none, and the cache is removed.
    void NoteSharing(bool sharing);

  private:
    const std::vector<std::string>& Options(ArchiveMechanism mechanism, ArchiveRole role,
                                            const std::string& path);
    const std::vector<std::string>& Use(ArchiveMechanism mechanism, const std::string& folder,
                                        const std::string& stem, const std::string& archive);
    void MarkArchiveMapped(const std::string& folder, const std::string& stem);
    void StartAotCacheCreation();

    struct Pending {
        ArchiveMechanism mechanism = ArchiveMechanism::dynamicArchive;
        std::string folder;
        std::string stem;
        std::string temporaryName;
        std::string temporary; // the path of temporaryName in folder
        platform::OwnedFile lock;
        // The AOT cache only: what its background creation needs.
        std::string java;
        std::string classPath;
        std::vector<std::string> vmOptions;
    };
    Pending pending_;
    std::atomic<bool> pendingActive_{false};
    // The mark of a launch whose VM maps the archive, removed when the VM comes back.
    struct MappedMark {
        std::string path;
        platform::OwnedFile lock;
        std::string aotCache; // the AOT cache handed to the VM, if that is what it maps
        std::string folder;
        std::string stem;
    };
    MappedMark mappedMark_;
    std::atomic<bool> mappedMarkActive_{false};
    // The option texts; the option list refers to them until the VM has been created.
    std::vector<std::string> optionTexts_;
};
