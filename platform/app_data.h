#pragma once

#include <cstddef>

namespace platform {

// Writes the machine-wide application data folder, which every user of the machine shares, into
// buffer (NUL-terminated). False when the folder cannot be determined or does not fit (buffer
// empty), or when a folder of its path cannot be made: then buffer names that folder and the last
// system error says why.
bool GetCommonAppDataFolder(char* buffer, std::size_t size);

// Writes the running user's own cache folder into buffer (NUL-terminated): Linux
// $XDG_CACHE_HOME when it is an absolute path, else $HOME/.cache; Windows the user's local
// application data folder. It may not exist yet. False when it cannot be determined or does not
// fit.
bool GetUserCacheFolder(char* buffer, std::size_t size);

} // namespace platform
