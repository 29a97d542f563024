#include "platform/app_data.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shlobj.h>
#include <utility>

namespace platform {

namespace {

std::optional<std::string> ShellFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {}; // the call's own size: it writes at most MAX_PATH units
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::nullopt;
    std::string utf8 = Narrow(folder);
    if (utf8.empty())
        return std::nullopt;
    return utf8;
}

} // namespace

SystemResult<std::string> CommonAppDataFolder() {
    if (std::optional<std::string> folder = ShellFolder(CSIDL_COMMON_APPDATA))
        return std::move(*folder);
    return SystemFailureOf(ERROR_PATH_NOT_FOUND);
}

std::optional<std::string> UserCacheFolder() {
    return ShellFolder(CSIDL_LOCAL_APPDATA);
}

} // namespace platform
