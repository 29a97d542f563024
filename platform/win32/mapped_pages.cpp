#include "platform/mapped_pages.h"

#include <windows.h>

namespace platform {

void PageInForReading(const void*, std::size_t) {
    // The image's pages fault in as they are read; Windows reads ahead on its own.
}

void ReleasePages(const void* bytes, std::size_t size) {
    // Unlocking pages that are not locked takes them out of the working set (the call then reports
    // ERROR_NOT_LOCKED); the image section keeps them in the file cache, not in this process.
    VirtualUnlock(const_cast<void*>(bytes), size);
}

} // namespace platform
