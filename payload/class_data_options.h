// Which class-data sharing mechanism a runtime gets, and the VM options that ask for it.
#pragma once

#include <string>
#include <vector>

enum class ArchiveMechanism {
    none,           // the runtime cannot make an archive of the application's classes
    dynamicArchive, // -XX:ArchiveClassesAtExit once, then -XX:SharedArchiveFile
};

// Runtimes before 13 cannot write a dynamic archive at exit. From 13 on the launcher asks for one
// explicitly, written under a temporary name and moved into place whole (see the README for why
// this beats -XX:+AutoCreateSharedArchive on 19+ and the AOT cache on 25+).
ArchiveMechanism ChooseArchiveMechanism(int featureVersion);

enum class ArchiveRole {
    use,   // an archive exists: the VM maps it, and ignores it when it does not match
    write, // none exists and this launch holds the lock: the VM writes one when it ends
};

// The options for the role, with the archive (use) or the temporary file (write) as path. The
// VM's own checks decide whether an archive fits; their warnings are switched off for the archive
// alone, so that a stale or damaged archive never shows on the application's output.
std::vector<std::string> ArchiveVmOptions(ArchiveRole role, const std::string& path);
