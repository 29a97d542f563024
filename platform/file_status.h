#pragma once

namespace platform {

// True when a file-status query on the path succeeds (a file or a folder exists there).
bool PathHasFileStatus(const char* path);

} // namespace platform
