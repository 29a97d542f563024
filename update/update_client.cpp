#include "update/update_client.h"

#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "payload/resource_catalogue.h"
#include "platform/command_words.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "platform/update_client_path.h"
#include "update/update_command_line.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kUpdateNeededExitCode = 3;

} // namespace

UpdateClientAnswer RunUpdateClient(int mode, int count, char** arguments) {
    const std::string baseName = GetExecutableBaseName();
    const std::optional<std::string> executableDirectory = ExecutableDirectory();
    const char* directory = executableDirectory ? executableDirectory->c_str() : nullptr;
    const std::optional<std::string> updatePathText = GetUpdatePath();
    if (!updatePathText)
        return {};
    const char* updatePath = updatePathText->c_str();
    // An empty or blank text names no update location: on the client's line the fields after it
    // would take its place.
    if (platform::SplitAtBlanks(updatePath).empty()) {
        Trace("No update check: the update path is empty\n");
        return {};
    }
    // The client is told the program's folder and started again with its path: without them
    // (the executable's own path could not be read) it would be given a line of other fields.
    if (directory == nullptr) {
        Trace("No update check: the executable's own path is unknown\n");
        return {};
    }

    Trace("Building Command line\n");
    const std::string clientPath = platform::UpdateClientPath();
    const UpdateLineFields fields{clientPath.c_str(), baseName.c_str(), updatePath, directory,
                                  platform::kDirSeparator};
    const std::string commandLine = mode == kUpdateCheckMode
                                        ? BuildUpdateCheckLine(fields)
                                        : BuildUpdateApplyLine(fields, count, arguments);
    Trace("Final Command Line %s\n", commandLine.c_str());

    UpdateClientAnswer answer;
    const platform::SystemResult<platform::ChildProcess> client =
        platform::StartProcess(clientPath.c_str(), commandLine);
    if (!client) {
        Trace("Unable to create Larkrun process\n");
    } else if (mode == kUpdateCheckMode) {
        Trace("Process created. Waiting\n");
        const platform::SystemResult<std::uint32_t> exitCodeRead =
            platform::WaitForExitCode(*client);
        // A client whose answer cannot be read has not asked for an update: the application
        // runs rather than being held back by a client that misbehaved.
        if (!exitCodeRead)
            answer.notes.push_back(NoteLine(ReportChannel::kNoticeOrTrace,
                                            "Cannot determine exit code: %d\n",
                                            static_cast<int>(exitCodeRead.Failure().code)));
        const std::uint32_t exitCode = exitCodeRead ? *exitCodeRead : 0;
        Trace("Process finished. %d\n", static_cast<int>(exitCode));
        answer.yes = exitCode == kUpdateNeededExitCode;
    } else {
        Trace("Process created. No Waiting\n");
        answer.yes = true;
    }
    Trace("Freee cmdline\n");
    return answer;
}
