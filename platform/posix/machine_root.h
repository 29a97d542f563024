// The folder that stands for the machine's root on POSIX: WENDMOOR_SYSROOT, so that tests and
// demos keep the machine-wide places (cache, registry file, instance sockets, update client)
// inside a folder of their own. Unset or empty means the real root.
#pragma once

#include <string>

namespace platform::posix {

// The root without trailing separators: "" for the real root, so that "<root>/var" composes.
std::string MachineRoot();

} // namespace platform::posix
