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

bool StartProcess(const char* program, const std::string& commandLine, ChildProcess* child) {
    std::vector<std::string> words = SplitAtBlanks(commandLine);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        errno = error;
        return false;
    }
    child->process = pid;
    child->thread = 0;
    return true;
}

bool WaitForExitCode(const ChildProcess& child, std::uint32_t* exitCode) {
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(static_cast<pid_t>(child.process), &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return false;
    if (WIFEXITED(status)) {
        *exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
        return true;
    }
    // Ended by a signal: the shell's way of giving that a code, which is never the update answer.
    *exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return true;
}

void ReleaseProcess(ChildProcess* child) {
    // A child left running is adopted by the system once this process ends.
    *child = ChildProcess{};
}

std::string UpdateClientPath() {
    return posix::MachineRoot() + "/opt/Larkspire/Larkrun_d";
}

} // namespace platform
