// The executable's own catalogue mapping: private, read-only and backed by the file, so that its
// pages may be dropped at any time and come back from the file. Pages of any other memory (the
// heap above all) must never be dropped, since that would zero them.
#pragma once

#include <cstddef>

namespace platform::posix {

void RecordReadOnlyMapping(const void* start, std::size_t size);
bool LiesInReadOnlyMapping(const void* bytes, std::size_t size);

} // namespace platform::posix
