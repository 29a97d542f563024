// The launcher mark in the program data of a launcher executable (see formats/launcher_mark.h).
// Nothing reads it at run time; "used" keeps it although nothing refers to it.
#include "formats/launcher_mark.h"

[[gnu::used]] extern constexpr char wendmoorLauncherMark[] = "\x7f"
                                                             "WENDMOOR-LAUNCHER"
                                                             "-IMAGE-MARK-1\x01";

namespace {

constexpr bool IsTheMarkThePackerLooksFor() {
    constexpr std::size_t headLength = sizeof launcher_mark::kHead - 1;
    constexpr std::size_t tailLength = sizeof launcher_mark::kTail - 1;
    if (sizeof wendmoorLauncherMark - 1 != headLength + tailLength)
        return false;
    for (std::size_t i = 0; i < headLength; ++i)
        if (wendmoorLauncherMark[i] != launcher_mark::kHead[i])
            return false;
    for (std::size_t i = 0; i < tailLength; ++i)
        if (wendmoorLauncherMark[headLength + i] != launcher_mark::kTail[i])
            return false;
    return true;
}

static_assert(IsTheMarkThePackerLooksFor());

} // namespace
