// Which class-data sharing mechanism a runtime gets, and the VM options that ask for it.
#pragma once

#include <string>
#include <vector>

enum class ArchiveMechanism {
    none,           // the runtime cannot make an archive of the application's classes
    dynamicArchive, // -XX:ArchiveClassesAtExit once, then -XX:SharedArchiveFile
    aotCache,       // -XX:AOTMode=record once, a background -XX:AOTMode=create, then -XX:AOTCache
};

// Runtimes before 13 cannot write a dynamic archive at exit. From 13 on the launcher asks for one
// explicitly, written under a temporary name and moved into place whole. From 25 on, where the
// system can make the cache in the background (backgroundJobs), the runtime's AOT cache: it
// starts faster warm, and its costly creation step runs after the application has ended.
ArchiveMechanism ChooseArchiveMechanism(int featureVersion, bool backgroundJobs);

enum class ArchiveRole {
    use,    // an archive or cache exists: the VM maps it
    write,  // no archive and this launch holds the lock: the VM writes one when it ends
    record, // no AOT cache and this launch holds the lock: the VM records its training
};

// The options for the mechanism and role, with the archive or cache (use), the temporary archive
// (write) or the training configuration (record) as path. The VM's reports about archives are
// switched off for them alone, so that a stale or damaged archive never shows on the
// application's output.
std::vector<std::string> ArchiveVmOptions(ArchiveMechanism mechanism, ArchiveRole role,
                                          const std::string& path);

// The arguments after the runtime's java command that make the AOT cache from a recorded
// configuration for the class path; the embedded -XX: options come along, since the VM takes a
// cache only where they agree with the ones it was made with.
std::vector<std::string> AotCacheCreationArguments(const std::string& configuration,
                                                   const std::string& cache,
                                                   const std::string& classPath,
                                                   const std::vector<std::string>& vmOptions);
