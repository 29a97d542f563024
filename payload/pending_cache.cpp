// Placeholder until the class cache lands: no cache file is ever written.
#include "payload/class_cache.h"

char* SaveCache() {
    return nullptr;
}
char* GetAppCacheDir() {
    return nullptr;
}
char* GetCacheFilePath(const char*) {
    return nullptr;
}
char* HashClassBuffer(const void*, std::uint32_t) {
    return nullptr;
}
char* ComputeMd5Hex(const void*, std::uint32_t) {
    return nullptr;
}
void RemoveStaleCacheFiles(const char*) {}
int SafeDelete(const char*) {
    return 0;
}
