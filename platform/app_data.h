#pragma once

#include "platform/system_result.h"

#include <optional>
#include <string>

namespace platform {

// The machine-wide application data folder, which every user of the machine shares, made when
// missing. The failure's path names the folder that could not be made (empty when the folder
// cannot be determined at all).
[[nodiscard]] SystemResult<std::string> CommonAppDataFolder();

// The running user's own cache folder: Linux $XDG_CACHE_HOME when it is an absolute path, else
// $HOME/.cache; Windows the user's local application data folder. It may not exist yet. None
// when it cannot be determined.
std::optional<std::string> UserCacheFolder();

} // namespace platform
