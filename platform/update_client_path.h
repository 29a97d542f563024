#pragma once

#include <string>

namespace platform {

// The update client's fixed place: "c:\Program Files (x86)\Larkspire\Larkrun_d.exe" on
// Windows, "<root>/opt/Larkspire/Larkrun_d" on POSIX (<root> is WENDMOOR_SYSROOT or "/").
std::string UpdateClientPath();

} // namespace platform
