#include "platform/module.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

SystemResult<std::string> ExecutablePath() {
    // A path that fills the whole buffer has been cut: grow until it fits (the system's limit
    // for any path is 32767 units), so that a long path is never taken for a shorter one.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return LastSystemFailure();
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        if (path.size() >= 32768)
            return SystemFailureOf(ERROR_FILENAME_EXCED_RANGE);
        path.resize(path.size() * 2);
    }
}

} // namespace platform
