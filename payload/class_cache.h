// The embedded class archive as a file in the machine-wide cache folder, once per version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kCachePathBufferSize = 260;

// Finds or writes the cache file and returns its path (a process-wide buffer), or null.
char* SaveCache();
// After a successful SaveCache: the path the VM is given, the checked cache file's own, which
// lasts for the whole run; null before.
const char* GetCacheFileNameForVm();
char* GetAppCacheDir();
// The cache file path named by a digest text, composed into the process-wide buffer (each call
// replaces the last); null when the text is empty or the path does not fit.
char* GetCacheFilePath(const char* digest);
// The MD5 digest of the bytes as 32 upper-case hex digits; nothing when the system's MD5
// routines are missing (reported). HashClassBuffer traces what it does.
std::optional<std::string> HashClassBuffer(const void* bytes, std::uint32_t size);
std::optional<std::string> ComputeMd5Hex(const void* bytes, std::uint32_t size);
// Binds the system's MD5 routines as ComputeMd5Hex does, with its report when they are missing,
// and hashes nothing; true when they are there.
bool ProbeMd5Routines();
void RemoveStaleCacheFiles(const char* keepPath);
int SafeDelete(const char* path);

// The digest text that named the cache file (MD5-SUM or the payload's digest), or null before
// the cache file path was fixed.
const char* GetCacheDigest();
