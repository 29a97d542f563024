#include "platform/resources.h"

#include <windows.h>

namespace platform {

OwnResource FindOwnResource(const char* type, const char* name) {
    OwnResource resource;
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, name, type);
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

} // namespace platform
