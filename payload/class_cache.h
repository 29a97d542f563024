// The embedded class archive as a file in the machine-wide cache folder, once per version.
#pragma once

#include <cstdint>

inline constexpr int kCachePathBufferSize = 260;

char* SaveCache();
char* GetAppCacheDir();
char* GetCacheFilePath(const char* digest);
char* HashClassBuffer(const void* bytes, std::uint32_t size);
char* ComputeMd5Hex(const void* bytes, std::uint32_t size);
void RemoveStaleCacheFiles(const char* keepPath);
int SafeDelete(const char* path);
