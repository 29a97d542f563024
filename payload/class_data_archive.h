// The class-data archive: the VM's own record of the application's classes, made by the VM on the
// first launch of an application version and mapped by every later one, so that the classes are
// neither parsed nor verified again. Chosen at packing time; a launcher packed without it never
// gets here. A missing, stale or damaged archive never fails a launch: the VM's own checks
// decide, silently, and the trace says what was chosen.
#pragma once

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
};

// The archive's VM options, none when no archive can be used or written. The texts stay valid
// until the process ends. Call once, before the VM is created.
const std::vector<std::string>& PrepareClassDataArchive(const ArchiveLaunch& launch);

// After the VM has ended (it writes a new archive while it shuts down): moves the archive that
// this launch had the VM write into place, whole. Safe to call from the exit hook and again after
// the VM was destroyed; only the first call acts.
void FinishClassDataArchive();

// Whether this launch handed the VM an AOT cache to map.
bool ClassDataCacheHandedOver();

// After the VM was created, whether it shares classes: a VM handed an AOT cache that it rejects
// (damaged inside, or made for other settings) shares none, and the cache is removed.
void NoteClassDataSharing(bool sharing);
