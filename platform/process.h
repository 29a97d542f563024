// Starting a child program and waiting for it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct ChildProcess {
    std::intptr_t process = 0;
    std::intptr_t thread = 0;
};

// Starts program with the command line, inheriting the inheritable handles, the environment
// and the current directory. On POSIX the line is split at blanks into the argument vector (the
// words the program's Windows counterpart sees). False when it cannot be started.
bool StartProcess(const char* program, const std::string& commandLine, ChildProcess* child);

// Waits without a time limit for the child to end. False when its exit code cannot be read
// (the reason stays in the last system error).
bool WaitForExitCode(const ChildProcess& child, std::uint32_t* exitCode);

// Lets go of the child's handles; the child goes on running if it still does.
void ReleaseProcess(ChildProcess* child);

} // namespace platform
