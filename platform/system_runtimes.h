// The folders where the system's own packages install Java runtimes, one runtime a subfolder.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Linux: <root>/usr/lib/jvm. Windows keeps its runtimes in the registry: none.
std::vector<std::string> SystemRuntimeFolders();

} // namespace platform
