#include "payload/class_data_options.h"

#include <string_view>

namespace {

constexpr int kFirstDynamicArchiveRelease = 13;
constexpr int kFirstAotCacheRelease = 25;

// The log tag sets under which HotSpot reports archives it cannot map or write (17 to 25).
constexpr const char* kSilenceArchiveLog = "-Xlog:cds=off,cds+dynamic=off";
// The same from 25 on, where the AOT cache reports under its own tag.
constexpr const char* kSilenceAotLog = "-Xlog:aot=off,cds=off,cds+dynamic=off";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

ArchiveMechanism ChooseArchiveMechanism(int featureVersion, bool backgroundJobs) {
    if (featureVersion >= kFirstAotCacheRelease && backgroundJobs)
        return ArchiveMechanism::aotCache;
    return featureVersion >= kFirstDynamicArchiveRelease ? ArchiveMechanism::dynamicArchive
                                                         : ArchiveMechanism::none;
}

std::vector<std::string> ArchiveVmOptions(ArchiveMechanism mechanism, ArchiveRole role,
                                          const std::string& path) {
    if (mechanism != ArchiveMechanism::aotCache) {
        const char* flag =
            role == ArchiveRole::use ? "-XX:SharedArchiveFile=" : "-XX:ArchiveClassesAtExit=";
        return {kSilenceArchiveLog, flag + path};
    }
    if (role == ArchiveRole::use)
        return {kSilenceAotLog, "-XX:AOTCache=" + path};
    // The recording VM tells standard output that it recorded, outside the log: off for it.
    return {kSilenceAotLog, "-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput",
            "-XX:AOTMode=record", "-XX:AOTConfiguration=" + path};
}

std::vector<std::string> AotCacheCreationArguments(const std::string& configuration,
                                                   const std::string& cache,
                                                   const std::string& classPath,
                                                   const std::vector<std::string>& vmOptions) {
    std::vector<std::string> arguments{kSilenceAotLog};
    for (const std::string& option : vmOptions)
        if (StartsWith(option, "-XX:") && !StartsWith(option, "-XX:AOT") &&
            !StartsWith(option, "-XX:SharedArchiveFile") &&
            !StartsWith(option, "-XX:ArchiveClassesAtExit"))
            arguments.push_back(option);
    arguments.push_back("-XX:AOTMode=create");
    arguments.push_back("-XX:AOTConfiguration=" + configuration);
    arguments.push_back("-XX:AOTCache=" + cache);
    if (!classPath.empty()) {
        arguments.push_back("-cp");
        arguments.push_back(classPath);
    }
    return arguments;
}
