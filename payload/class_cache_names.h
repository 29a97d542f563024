// The names and paths of the class cache, composed in fixed buffers that are never overrun.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kDigestAlphabet[] = "0123456789ABCDEF";
inline constexpr int kDigestTextLength = 32;

// The 16 digest bytes as 32 upper-case hexadecimal characters and a terminator.
void WriteDigestText(const unsigned char (&digest)[16], char (&text)[kDigestTextLength + 1]);

// True when fileName is "<baseName>.<digest>.dat" for this base name, ignoring the case of ASCII
// letters, with a digest that is not empty and holds no dot. Other launchers' cache files (those
// of AppTool for App), temporary files and unrelated files (App.log) are not this launcher's.
bool IsOwnCacheFileName(const char* fileName, const char* baseName);

// Each Compose function writes its path into buffer and returns true, or, when the path with its
// terminator would not fit into size bytes, leaves an empty text and returns false.
// "<appData>/.corvane", and with withCacheLevel "<appData>/.corvane/cache".
bool ComposeCacheFolderPath(char* buffer, std::size_t size, const char* appData,
                            bool withCacheLevel);
// "<folder>/<baseName>.<digest>.dat"
bool ComposeCacheFilePath(char* buffer, std::size_t size, const char* folder, const char* baseName,
                          const char* digest);
// "<folder>/<baseName>*.*"
bool ComposeSearchPattern(char* buffer, std::size_t size, const char* folder, const char* baseName);
// "<folder>/<fileName>"
bool ComposeEntryPath(char* buffer, std::size_t size, const char* folder, const char* fileName);

// "<baseName>.<digest>.dat", the cache file's name inside its folder.
bool ComposeCacheFileName(char* buffer, std::size_t size, const char* baseName, const char* digest);
// "~<tag>.tmp", a temporary name inside the cache folder.
bool ComposeTemporaryName(char* buffer, std::size_t size, const char* tag);

// The id of the process that wrote the temporary file of this name ("~<pid>-...tmp"), or 0 when
// the name is no temporary name of a launcher.
std::uint32_t TemporaryWriterOf(const char* fileName);
inline constexpr char kTemporaryPrefix[] = "~";

// Byte-wise equality that ignores the case of ASCII letters, as the cache compares its paths.
bool SamePathIgnoringCase(const char* a, const char* b);
