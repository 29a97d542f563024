#include "platform/thread.h"

#include <windows.h>

namespace platform {

namespace {

DWORD WINAPI ThreadStart(void* call) {
    detail::RunThreadCall(call);
    return 0;
}

} // namespace

bool detail::StartAndJoinThread(std::size_t stackSize, void* call) {
    // The size reserves the address range; pages are committed as the stack grows.
    HANDLE thread = CreateThread(nullptr, stackSize, ThreadStart, call,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr)
        return false;
    // Waiting on a thread handle of our own cannot fail; the thread has ended when it returns.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

} // namespace platform
