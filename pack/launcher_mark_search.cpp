#include "pack/launcher_mark_search.h"

#include "formats/launcher_mark.h"

#include <algorithm>
#include <functional>

bool HoldsLauncherMark(const unsigned char* begin, const unsigned char* end) {
    const std::string mark = launcher_mark::Bytes();
    const std::boyer_moore_horspool_searcher searcher(
        reinterpret_cast<const unsigned char*>(mark.data()),
        reinterpret_cast<const unsigned char*>(mark.data() + mark.size()));
    return std::search(begin, end, searcher) != end;
}
