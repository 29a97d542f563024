#include "platform/resources.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

OwnResource FindOwnResource(const char* type, const char* name) {
    OwnResource resource;
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, Wide(name).c_str(), Wide(type).c_str());
    resource.handle = reinterpret_cast<std::uintptr_t>(found);
    if (found == nullptr)
        return resource;
    HGLOBAL loaded = LoadResource(self, found);
    if (loaded == nullptr)
        return resource;
    resource.data = LockResource(loaded);
    resource.size = resource.data ? SizeofResource(self, found) : 0;
    return resource;
}

OwnFileBytes MapOwnExecutableFile() {
    // Resources live in the image's resource section: FindOwnResource.
    return {};
}

} // namespace platform
