#include "payload/class_cache.h"

#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "payload/class_cache_names.h"
#include "payload/class_cache_store.h"
#include "payload/resource_catalogue.h"
#include "platform/app_data.h"
#include "platform/cache_files.h"
#include "platform/resources.h"

#include <cstdlib>
#include <cstring>

namespace {

char cacheDirBuffer[kCachePathBufferSize];
char cacheFilePathBuffer[kCachePathBufferSize];

const char* TextOrNull(const char* text) {
    return text ? text : "(null)";
}

// A file found under the digest text's name is the cache file when the launcher carries no
// payload, or when it holds exactly the payload. The comparison alone proves that, so a warm
// start spends no MD5 pass on a digest whose name is already fixed. The payload is looked for
// without reporting its absence: that is reported where it is loaded.
bool IsUsableCacheFile(const char* path) {
    const platform::OwnResource payload = platform::FindOwnResource("CLASSES", "#1000");
    return payload.data == nullptr ||
           CheckCacheFile(path, payload.data, payload.size) == CacheFileContent::kPayload;
}

// The resource's text up to its size or its first NUL byte.
std::string ResourceText(const void* data, std::uint32_t size) {
    const char* source = static_cast<const char*>(data);
    const void* nul = std::memchr(source, '\0', size);
    return std::string(source, nul ? static_cast<const char*>(nul) - source : size);
}

void TraceProbe(const platform::FileProbe& probe) {
    DebugTrace("SaveCache READ handle %d err = %d\n", static_cast<int>(probe.handle),
               static_cast<int>(probe.error));
}

// The route of a launcher that carries a digest text: a file put there under that name (by an
// installer, or by an earlier launch) is the cache file. Returns its path or null; namedPath is
// set to the path the text names (null when it names none), found or not.
char* FindCacheFileByMd5Sum(char** namedPath) {
    *namedPath = nullptr;
    std::uint32_t size = 0;
    const void* data = LoadMd5SumResource(&size);
    if (data == nullptr)
        return nullptr;
    char* result = nullptr;
    const std::string text = ResourceText(data, size);
    Trace("MD5 Resource = %s\n", text.c_str());
    if (char* path = GetCacheFilePath(text.c_str())) {
        *namedPath = path;
        RemoveStaleCacheFiles(path);
        const platform::FileProbe probe = platform::ProbeExistingFile(path);
        TraceProbe(probe);
        if (probe.exists) {
            DebugTrace("SaveCache: File exist\n");
            // With the payload aboard, the file must first prove that it holds the payload.
            if (IsUsableCacheFile(path))
                result = path;
        }
    }
    Trace("MD5 Resource File: %s\n", TextOrNull(result));
    return result;
}

// The route of a launcher that carries the payload: the file must hold exactly these bytes. It
// goes under namedPath when the MD5-SUM text named one, else under the payload's own digest.
char* SaveClassesPayload(char* namedPath) {
    std::uint32_t size = 0;
    const void* bytes = LoadClassesResource("#1000", &size);
    if (bytes == nullptr)
        return nullptr;
    DebugTrace("SaveCache() Main Classes ok\n");
    // Hashed in either case, so that a launch traces the same steps whichever names the file.
    const std::optional<std::string> digest = HashClassBuffer(bytes, size);
    char* path = namedPath ? namedPath : GetCacheFilePath(digest ? digest->c_str() : nullptr);
    if (path == nullptr)
        return nullptr;
    RemoveStaleCacheFiles(path);
    const platform::FileProbe probe = platform::ProbeExistingFile(path);
    TraceProbe(probe);
    return PlaceCacheFile(path, bytes, size, probe.exists) ? path : nullptr;
}

} // namespace

char* SaveCache() {
    Trace("Searching for MD5 Resource\n");
    // The naming rule: a launcher that carries an MD5-SUM text names its cache file by that text,
    // also when the file has to be written from the payload; only without one does the
    // payload's digest name it.
    char* md5SumPath = nullptr;
    char* result = FindCacheFileByMd5Sum(&md5SumPath);
    if (result == nullptr)
        result = SaveClassesPayload(md5SumPath);
    DebugTrace("SaveCache return: File = '%s'\n", TextOrNull(result));
    return result;
}

char* GetAppCacheDir() {
    DebugTrace("GetAppCacheDir()\n");
    if (cacheDirBuffer[0] != '\0')
        return cacheDirBuffer;
    DebugTrace("GetAppCacheDir() Doit()\n");
    char appData[kCachePathBufferSize] = {};
    if (!platform::GetCommonAppDataFolder(appData, sizeof appData)) {
        Trace("Warning: Could not find AppData folder\n");
        std::exit(1);
    }
    for (bool withCacheLevel : {false, true}) {
        if (!ComposeCacheFolderPath(cacheDirBuffer, sizeof cacheDirBuffer, appData,
                                    withCacheLevel)) {
            PrintError("Cache folder path too long: %s\n", appData);
            return nullptr;
        }
        // A folder that exists already is not an error; a later step finds out what is wrong.
        platform::CreateSharedFolder(cacheDirBuffer);
    }
    return cacheDirBuffer;
}

char* GetCacheFilePath(const char* digest) {
    cacheFilePathBuffer[0] = '\0';
    if (digest == nullptr || digest[0] == '\0') {
        PrintError("No digest to name the cache file\n");
        return nullptr;
    }
    const char* folder = GetAppCacheDir();
    if (folder == nullptr)
        return nullptr;
    const std::string baseName = GetExecutableBaseName();
    const bool composed = ComposeCacheFilePath(cacheFilePathBuffer, sizeof cacheFilePathBuffer,
                                               folder, baseName.c_str(), digest);
    if (!composed)
        PrintError("Cache file path too long: %s, %s, %s\n", folder, baseName.c_str(), digest);
    return composed ? cacheFilePathBuffer : nullptr;
}

void RemoveStaleCacheFiles(const char* keepPath) {
    const char* folder = GetAppCacheDir();
    if (folder == nullptr || keepPath == nullptr)
        return;
    const std::string baseName = GetExecutableBaseName();
    char pattern[kCachePathBufferSize];
    if (ComposeSearchPattern(pattern, sizeof pattern, folder, baseName.c_str())) {
        Trace("Searching Cache %s\n", pattern);
        for (const std::string& name : platform::FindFiles(pattern)) {
            char fullPath[kCachePathBufferSize];
            if (!IsOwnCacheFileName(name.c_str(), baseName.c_str()) ||
                !ComposeEntryPath(fullPath, sizeof fullPath, folder, name.c_str()) ||
                SamePathIgnoringCase(fullPath, keepPath))
                continue;
            Trace("Delete file     is '%s'\n", fullPath);
            Trace("Exclude pattern is '%s'\n", keepPath);
            // A file in use (or a folder of that name) stays; that is no error.
            platform::DeleteFileAt(fullPath);
        }
    }
}

int SafeDelete(const char* path) {
    // The cache file outlives the VM: the next launch of the same version uses it again.
    Trace("SafeDelete ignored!!!!\n");
    return 0;
}
