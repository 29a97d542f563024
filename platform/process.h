// Starting a child program and waiting for it.
#pragma once

#include "platform/system_result.h"
#include "platform/unique_handle.h"

#include <cstdint>
#include <string>

namespace platform {

void CloseProcessHandle(std::intptr_t handle);
using OwnedProcessHandle = UniqueHandle<std::intptr_t, 0, CloseProcessHandle>;

// A started child; letting go of it leaves the child running if it still does.
struct ChildProcess {
    OwnedProcessHandle process; // POSIX: the process id, which has nothing to close
    OwnedProcessHandle thread;  // Windows: the child's first thread
};

// Starts program with the command line, inheriting the inheritable handles, the environment
// and the current directory. On POSIX the line is split at blanks into the argument vector (the
// words the program's Windows counterpart sees).
[[nodiscard]] SystemResult<ChildProcess> StartProcess(const char* program,
                                                      const std::string& commandLine);

// Waits without a time limit for the child to end; its exit code.
[[nodiscard]] SystemResult<std::uint32_t> WaitForExitCode(const ChildProcess& child);

} // namespace platform
