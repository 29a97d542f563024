#include "payload/class_cache_store.h"

#include "core/diagnostics.h"
#include "core/path_names.h"
#include "payload/class_cache.h"
#include "payload/class_cache_names.h"
#include "platform/cache_files.h"
#include "platform/paths.h"
#include "platform/system_error.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kCompareChunkSize = 256 * 1024;
// Other launches hold the file exclusively only for the instant of their probe.
constexpr int kSharingRetries = 100;

platform::FileHandle OpenWaitingForSharers(const char* path) {
    for (int attempt = 0;; ++attempt) {
        platform::FileHandle file = platform::OpenFileForChecking(path);
        if (file != platform::kNoFile || attempt == kSharingRetries ||
            !platform::IsSharingViolation(platform::LastSystemErrorCode()))
            return file;
        platform::PauseBriefly();
    }
}

CacheFileContent CompareOpenFile(platform::FileHandle file, const void* bytes, std::uint32_t size) {
    const std::int64_t fileSize = platform::FileSizeOf(file);
    if (fileSize < 0)
        return CacheFileContent::kUnreadable;
    if (fileSize != size)
        return CacheFileContent::kOther;
    std::unique_ptr<char[]> chunk(new char[kCompareChunkSize]);
    const char* expected = static_cast<const char*>(bytes);
    std::uint32_t offset = 0;
    while (offset < size) {
        const std::uint32_t wanted = std::min(kCompareChunkSize, size - offset);
        const std::int64_t count = platform::ReadFileBytes(file, chunk.get(), wanted);
        if (count < 0)
            return CacheFileContent::kUnreadable;
        if (count == 0 || std::memcmp(chunk.get(), expected + offset, count) != 0)
            return CacheFileContent::kOther;
        offset += static_cast<std::uint32_t>(count);
    }
    // A file that grew while it was read is not the payload either.
    return platform::ReadFileBytes(file, chunk.get(), 1) == 0 ? CacheFileContent::kPayload
                                                              : CacheFileContent::kOther;
}

void ReportSystemError(std::uint32_t code) {
    const std::string text = platform::SystemErrorText(code);
    if (text.empty())
        PrintError("Error: system error %lu\n", static_cast<unsigned long>(code));
    else
        PrintError("Error: %s\n", text.c_str());
}

bool WriteIntoPlace(const char* path, const void* bytes, std::uint32_t size) {
    char temporary[kCachePathBufferSize];
    if (!ComposeTemporaryPath(temporary, sizeof temporary, ParentFolder(path).c_str(),
                              platform::UniqueFileTag().c_str())) {
        PrintError("Cache file path too long: %s\n", path);
        PrintError("Unable to write cache buffer\n");
        return false;
    }
    DebugTrace("SaveCache %s init()\n", path);
    DebugTrace("SaveCache writing\n");
    bool created = false;
    bool written = false;
    {
        const platform::OwnedFile file(platform::CreateNewFile(temporary));
        DebugTrace("SaveCache handle %d\n", static_cast<int>(file.Get()));
        created = static_cast<bool>(file);
        written = created && platform::WriteAllBytes(file.Get(), bytes, size);
        if (!written) {
            ReportLastError();
            PrintError("Unable to write cache buffer\n");
        }
    } // closed before the temporary file is removed or moved into place
    if (!written) {
        if (created)
            platform::DeleteFileAt(temporary);
        return false;
    }
    if (platform::ReplaceFileWith(temporary, path)) {
        DebugTrace("SaveCache OK\n");
        return true;
    }
    const std::uint32_t moveError = platform::LastSystemErrorCode();
    platform::DeleteFileAt(temporary);
    // Another launch of the same version may have moved its copy into place first.
    const CacheFileContent found = CheckCacheFile(path, bytes, size);
    if (found == CacheFileContent::kPayload) {
        DebugTrace("SaveCache: File exists\n");
        return true;
    }
    ReportSystemError(moveError);
    if (found == CacheFileContent::kOther)
        PrintError("Cache file %s holds other content and cannot be replaced\n", path);
    else if (platform::ProbeExistingFile(path).exists)
        PrintError("Cache file %s cannot be read to check it and cannot be replaced\n", path);
    else
        PrintError("Unable to write cache buffer\n");
    return false;
}

} // namespace

CacheFileContent CheckCacheFile(const char* path, const void* bytes, std::uint32_t size) {
    platform::OwnedFile file(OpenWaitingForSharers(path));
    if (!file)
        return CacheFileContent::kUnreadable;
    const CacheFileContent content = CompareOpenFile(file.Get(), bytes, size);
    // The checked file stays open (and so unchanged) until the process ends.
    if (content == CacheFileContent::kPayload)
        file.Release();
    return content;
}

bool PlaceCacheFile(const char* path, const void* bytes, std::uint32_t size, bool probedPresent) {
    if (probedPresent && CheckCacheFile(path, bytes, size) == CacheFileContent::kPayload) {
        DebugTrace("SaveCache: File exists\n");
        return true;
    }
    return WriteIntoPlace(path, bytes, size);
}
