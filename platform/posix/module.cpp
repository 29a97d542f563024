#include "platform/module.h"

#include <unistd.h>

namespace platform {

SystemResult<std::string> ExecutablePath() {
    // readlink does not say when it cut the path: a path that fills the buffer is read again
    // into a larger one.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return LastSystemFailure();
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace platform
