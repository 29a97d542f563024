#include "platform/thread.h"

#include <cstdlib>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

// glibc gives a new thread a malloc heap of its own and makes it usable a page at a time as it
// grows: a VM started on this thread made some 250 mprotect calls of 4 KiB each. Taking the first
// two MiB in a few blocks below the mmap threshold and giving it back at once leaves it usable
// (free hands the pages back to the system but keeps their protection) for a handful of calls.
void PrepareThreadHeap() {
    constexpr std::size_t kBlock = 120 << 10;
    constexpr int kBlocks = 17;
    void* volatile blocks[kBlocks];
    for (int i = 0; i < kBlocks; ++i)
        blocks[i] = std::malloc(kBlock);
    for (int i = kBlocks - 1; i >= 0; --i)
        std::free(blocks[i]);
}

void* ThreadStart(void* call) {
    PrepareThreadHeap();
    detail::RunThreadCall(call);
    return nullptr;
}

std::size_t AcceptedStackSize(std::size_t requested) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    const std::size_t size = requested < least ? least : requested;
    return (size + pageSize - 1) / pageSize * pageSize;
}

} // namespace

bool detail::StartAndJoinThread(std::size_t stackSize, void* call) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool started =
        pthread_attr_setstacksize(&attributes, AcceptedStackSize(stackSize)) == 0 &&
        pthread_create(&thread, &attributes, ThreadStart, call) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    pthread_join(thread, nullptr); // cannot fail for a joinable thread of our own
    return true;
}

} // namespace platform
