#include "runtime/jvm_config.h"

#include "core/diagnostics.h"
#include "platform/file_status.h"
#include "platform/open_file.h"
#include "runtime/jre_layout.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "runtime/bounded_path.h"
#include "runtime/jvm_config_lines.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

platform::OwnedStream OpenForReading(const std::string& path) {
    platform::SystemResult<platform::OwnedStream> stream =
        platform::OpenFileForReading(path.c_str(), "r");
    return stream ? std::move(stream).Value() : platform::OwnedStream();
}

} // namespace

const char* GetArchitectureName() {
    switch (platform::NativeProcessorArchitecture()) {
    case platform::kProcessorArchitectureX86:
        return "i386";
    case platform::kProcessorArchitectureItanium:
        return "itanium64";
    case platform::kProcessorArchitectureX64:
        return IsRunningUnderWow64() ? "i386" : "amd64";
    default:
        return "unknown";
    }
}

bool IsRunningUnderWow64() {
    int answer = 0;
    if (platform::QueryRunningUnderWow64(&answer) == platform::Wow64Query::kFailed)
        Trace("Unable to determine IsWow64Process\b");
    Trace("ISWOW64 %d\n", answer);
    return answer == 1;
}

platform::OwnedStream OpenJvmConfig(const char* jrePath, std::string* openedPath) {
    const char* architecture = GetArchitectureName();
    const std::string lib =
        std::string(jrePath) + platform::kDirSeparatorText + "lib" + platform::kDirSeparatorText;
    std::string path = lib + "jvm.cfg";
    Trace("Open config %s Arch %s\n", path.c_str(), architecture);
    platform::OwnedStream stream = OpenForReading(path);
    if (!stream) {
        path = lib + architecture + platform::kDirSeparatorText + "jvm.cfg";
        stream = OpenForReading(path);
    }
    if (stream && openedPath != nullptr)
        *openedPath = path;
    return stream;
}

Result<KnownVmTable> ReadJvmConfig(const char* jrePath) {
    std::int64_t start = IsDebugTraceEnabled() ? ReadPerformanceCounter() : 0;
    std::string configPath;
    platform::OwnedStream stream = OpenJvmConfig(jrePath, &configPath);
    if (!stream)
        return ErrorReport(ExitCode::kNoVmConfig, "Error: could not open Config File on (%s)\n",
                           jrePath);
    JvmConfigPieceReader reader(stream.Get());
    std::string piece;
    KnownVmTable knownVms;
    ReportLines warnings;
    for (int lineNumber = 1; reader.Next(piece); ++lineNumber) {
        JvmConfigLine line =
            HandleJvmConfigLine(piece, lineNumber, static_cast<int>(knownVms.size()));
        for (std::string& warning : line.warnings)
            warnings.push_back(Report{.text = std::move(warning),
                                      .endsLaunch = false,
                                      .channel = ReportChannel::kErrorLine});
        if (line.action == JvmConfigLine::Action::kStop)
            break;
        if (line.traced)
            DebugTrace("jvm.cfg[%d] = ->%s<-\n", static_cast<int>(knownVms.size()),
                       line.tracedName.c_str());
        if (line.action == JvmConfigLine::Action::kStore)
            knownVms.push_back(line.entry);
    }
    stream = platform::OwnedStream();
    if (IsDebugTraceEnabled())
        Trace("%ld micro seconds to parse jvm.cfg\n",
              static_cast<long>(CounterToMicroseconds(ReadPerformanceCounter() - start)));
    // Without an entry there is nothing to choose from; say so rather than end without a word.
    if (knownVms.empty())
        return Result<KnownVmTable>(
            ErrorReport(ExitCode::kNoVmConfig,
                        "Error: the Config File %s names no Java Virtual Machine.\n",
                        configPath.c_str()),
            std::move(warnings));
    return Result<KnownVmTable>(std::move(knownVms), std::move(warnings));
}

namespace {

std::optional<std::string> ExistingPath(std::optional<std::string> path) {
    if (path && platform::PathHasFileStatus(path->c_str()))
        return path;
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindJvmLibrary(const std::string& jrePath, std::string_view vmName,
                                          std::size_t maxLength) {
    if (auto path = ExistingPath(
            ComposePath({jrePath, kVmFoldersParent, vmName, kVmLibraryInFolder}, maxLength)))
        return path;
    if constexpr (kVmFoldersAlsoUnderArchitecture)
        return ExistingPath(ComposePath({jrePath, kVmFoldersParent, GetArchitectureName(),
                                         platform::kDirSeparatorText, vmName, kVmLibraryInFolder},
                                        maxLength));
    return std::nullopt;
}

std::optional<std::string> SelectKnownVm(const std::string& jrePath, const KnownVmTable& knownVms) {
    for (const std::string& entry : knownVms) {
        // An empty entry (from an empty line or one that starts with a blank) has no first
        // character to drop and so names no VM folder: it is passed over.
        if (entry.empty())
            continue;
        if (auto path = FindJvmLibrary(jrePath, entry.c_str() + 1))
            return path;
    }
    return std::nullopt;
}

void ReleaseKnownVmTable(KnownVmTable* knownVms) {
    knownVms->clear();
    knownVms->shrink_to_fit();
}
