// The embedded class archive as a file in the machine-wide cache folder, once per version.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr int kCachePathBufferSize = 260;

// One launch's cache file: the folder it chose, the file's name and path, the digest that named
// it and the handle that keeps it in use. The texts it returns live as long as it does.
class ClassCache {
  public:
    ClassCache();
    ~ClassCache();
    ClassCache(const ClassCache&) = delete;
    ClassCache& operator=(const ClassCache&) = delete;

    // Finds or writes the cache file and returns its path, with what the search said on its way
    // (the notes of this and of earlier calls); the report that ends the launch without one.
    Result<const char*> Save();
    // After a successful Save: the path the VM is given, the checked cache file's own; null
    // before.
    const char* FileNameForVm() const;
    // The cache folder, chosen on the first call; null when none can be used (the reasons go
    // with the next Save).
    const char* AppCacheDir();
    // The cache file path named by a digest text (each call replaces the last); null when the
    // text is empty or the path does not fit.
    const char* FilePath(const char* digest);
    void RemoveStaleFiles(const char* keepPath);
    // The digest text that named the cache file (MD5-SUM or the payload's digest), or null
    // before the cache file path was fixed.
    const char* Digest() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The MD5 digest of the bytes as 32 upper-case hex digits; the line that says so when the
// system's MD5 routines are missing (the launch goes on). HashClassBuffer traces what it does.
Result<std::string> HashClassBuffer(const void* bytes, std::uint32_t size);
Result<std::string> ComputeMd5Hex(const void* bytes, std::uint32_t size);
// Binds the system's MD5 routines as ComputeMd5Hex does, with its line when they are missing,
// and hashes nothing.
Status ProbeMd5Routines();
int SafeDelete(const char* path);
