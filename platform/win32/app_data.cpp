#include "platform/app_data.h"

#include <windows.h>

#include <cstring>
#include <shlobj.h>

namespace platform {

namespace {

bool GetShellFolder(int csidl, char* buffer, std::size_t size) {
    if (size == 0)
        return false;
    buffer[0] = '\0';
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    std::size_t length = std::strlen(folder);
    if (length == 0 || length >= size)
        return false;
    std::memcpy(buffer, folder, length + 1);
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
