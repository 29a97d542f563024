// The mark that tells the launcher executables of this build from any other program. The build
// links it into every launcher (and into the test programs made like one); the packer packs only
// an executable whose program data holds it.
#pragma once

#include <string>

namespace launcher_mark {

// The two halves are kept apart so that a program that only looks for the mark (the packer)
// does not carry it whole and is never taken for a launcher itself.
inline constexpr char kHead[] = "\x7f"
                                "WENDMOOR-LAUNCHER";
inline constexpr char kTail[] = "-IMAGE-MARK-1\x01";

// The mark as it lies in a launcher's data, without terminator.
inline std::string Bytes() {
    return std::string(kHead) + kTail;
}

} // namespace launcher_mark
