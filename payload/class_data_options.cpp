#include "payload/class_data_options.h"

namespace {

constexpr int kFirstDynamicArchiveRelease = 13;

// The log tag sets under which HotSpot reports archives it cannot map or write (17 to 25).
constexpr const char* kSilenceArchiveLog = "-Xlog:cds=off,cds+dynamic=off";

} // namespace

ArchiveMechanism ChooseArchiveMechanism(int featureVersion) {
    return featureVersion >= kFirstDynamicArchiveRelease ? ArchiveMechanism::dynamicArchive
                                                         : ArchiveMechanism::none;
}

std::vector<std::string> ArchiveVmOptions(ArchiveRole role, const std::string& path) {
    const char* flag =
        role == ArchiveRole::use ? "-XX:SharedArchiveFile=" : "-XX:ArchiveClassesAtExit=";
    return {kSilenceArchiveLog, flag + path};
}
