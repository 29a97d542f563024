// Paging hints for large read-only resource bytes in the executable's mapped image, which the
// class cache reads in windows of a few MiB: each window is paged in before it is read and its
// pages are given back after, so that reading a large payload costs no resident memory beyond
// one window.
#pragma once

#include <cstddef>

namespace platform {

void PageInForReading(const void* bytes, std::size_t size);
void ReleasePages(const void* bytes, std::size_t size);

} // namespace platform
