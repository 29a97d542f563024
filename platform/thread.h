// A thread of the launch's own: started with a stack of a chosen size and waited for.
#pragma once

#include <cstddef>

namespace platform {

// Runs body(context) on a new thread whose stack is stackSize bytes (rounded up to what the
// system accepts) and waits until it returns; *result is body's result. False when no thread
// could be started, in which case body has not run.
bool RunOnNewThread(std::size_t stackSize, int (*body)(void*), void* context, int* result);

namespace detail {
// The backend's part: starts a thread of that stack size that runs RunThreadCall(call), and
// waits until it has ended. False when no thread could be started.
bool StartAndJoinThread(std::size_t stackSize, void* call);
void RunThreadCall(void* call);
} // namespace detail

} // namespace platform
