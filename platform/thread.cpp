#include "platform/thread.h"

namespace platform {

namespace {

struct ThreadCall {
    int (*body)(void*);
    void* context;
    int result;
};

} // namespace

void detail::RunThreadCall(void* call) {
    auto* threadCall = static_cast<ThreadCall*>(call);
    threadCall->result = threadCall->body(threadCall->context);
}

bool RunOnNewThread(std::size_t stackSize, int (*body)(void*), void* context, int* result) {
    ThreadCall call{body, context, 0};
    if (!detail::StartAndJoinThread(stackSize, &call))
        return false;
    *result = call.result;
    return true;
}

} // namespace platform
