#include "platform/mapped_pages.h"

#include "platform/posix/read_only_mapping.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

struct PageRange {
    void* start;
    std::size_t length;
};

PageRange PagesOf(const void* bytes, std::size_t size) {
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bytes) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(bytes) + size;
    return {reinterpret_cast<void*>(first), static_cast<std::size_t>(end - first)};
}

struct Mapping {
    const unsigned char* start = nullptr;
    std::size_t size = 0;
};
Mapping readOnlyMapping;

} // namespace

namespace posix {

void RecordReadOnlyMapping(const void* start, std::size_t size) {
    readOnlyMapping = {static_cast<const unsigned char*>(start), size};
}

bool LiesInReadOnlyMapping(const void* bytes, std::size_t size) {
    const auto* first = static_cast<const unsigned char*>(bytes);
    return readOnlyMapping.start != nullptr && first >= readOnlyMapping.start &&
           size <= readOnlyMapping.size &&
           static_cast<std::size_t>(first - readOnlyMapping.start) <= readOnlyMapping.size - size;
}

} // namespace posix

void PageInForReading(const void* bytes, std::size_t size) {
    // One call maps the window's pages, much cheaper than a page fault for each of them, above all
    // while the executable's pages are freshly written (after an install). Older kernels refuse
    // the advice; the pages then fault in one by one.
#ifdef MADV_POPULATE_READ
    const PageRange range = PagesOf(bytes, size);
    madvise(range.start, range.length, MADV_POPULATE_READ);
#else
    (void)bytes;
    (void)size;
#endif
}

void ReleasePages(const void* bytes, std::size_t size) {
    // The mapping is private and never written, so dropped pages come back from the file.
    if (!posix::LiesInReadOnlyMapping(bytes, size))
        return;
    const PageRange range = PagesOf(bytes, size);
    madvise(range.start, range.length, MADV_DONTNEED);
}

} // namespace platform
