#include "platform/process.h"

#include "platform/command_words.h"
#include "platform/posix/machine_root.h"
#include "platform/update_client_path.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

SystemResult<ChildProcess> StartProcess(const char* program, const std::string& commandLine) {
    std::vector<std::string> words = SplitAtBlanks(commandLine);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        return SystemFailureOf(static_cast<std::uint32_t>(error));
    ChildProcess child;
    child.process = OwnedProcessHandle(pid);
    return child;
}

SystemResult<std::uint32_t> WaitForExitCode(const ChildProcess& child) {
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(static_cast<pid_t>(child.process.Get()), &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return LastSystemFailure();
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    // Ended by a signal: the shell's way of giving that a code, which is never the update answer.
    return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
}

// A child left running is adopted by the system once this process ends.
void CloseProcessHandle(std::intptr_t) {}

std::string UpdateClientPath() {
    return posix::MachineRoot() + "/opt/Larkspire/Larkrun_d";
}

} // namespace platform
