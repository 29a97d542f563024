// Whether another user could change a path on its way: rename or replace any folder from the
// root down to it. Such a user could swap the whole tree below between a check and a later open
// by the path (a dynamic loader's, a VM's class loader's), whatever the files themselves are.
#pragma once

#include "platform/file_trust.h"

#include <optional>
#include <string>

struct LevelRefusal {
    platform::FileTrust trust;
    std::string path; // the level that fails
};

// The first level of path, from its root down and path itself included, that fails
// platform::CheckPathLevel, on the path as given and then on its real path (links resolved);
// none when every level holds. With hold, every level looked at stays held there, so that what
// was checked stays in place until the hold goes.
std::optional<LevelRefusal> FirstChangeableLevel(const std::string& path,
                                                 platform::LevelHold* hold = nullptr);
