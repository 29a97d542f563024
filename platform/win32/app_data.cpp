#include "platform/app_data.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstring>
#include <shlobj.h>

namespace platform {

namespace {

bool GetShellFolder(int csidl, char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    const std::string utf8 = Narrow(folder);
    if (utf8.empty() || utf8.size() >= size)
        return false;
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return true;
}

} // namespace

bool GetCommonAppDataFolder(char* buffer, std::size_t size) {
    return GetShellFolder(CSIDL_COMMON_APPDATA, buffer, size);
}

bool GetUserCacheFolder(char* buffer, std::size_t size) {
    return GetShellFolder(CSIDL_LOCAL_APPDATA, buffer, size);
}

} // namespace platform
