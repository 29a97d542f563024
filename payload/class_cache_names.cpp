#include "payload/class_cache_names.h"

#include "platform/paths.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool FormatBounded(char* buffer, std::size_t size, const char* format, ...) {
    if (size == 0)
        return false;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

constexpr char kSep = platform::kDirSeparator;

} // namespace

void WriteDigestText(const unsigned char (&digest)[16], char (&text)[kDigestTextLength + 1]) {
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigestAlphabet[digest[i] >> 4];
        text[2 * i + 1] = kDigestAlphabet[digest[i] & 0x0F];
    }
    text[kDigestTextLength] = '\0';
}

bool IsOwnCacheFileName(const char* fileName, const char* baseName) {
    const std::size_t nameLength = std::strlen(fileName);
    const std::size_t baseLength = std::strlen(baseName);
    static constexpr char kExtension[] = ".dat";
    const std::size_t extensionLength = sizeof kExtension - 1;
    // The base name, a dot, at least one digest character, then ".dat".
    if (baseLength == 0 || nameLength < baseLength + 1 + 1 + extensionLength)
        return false;
    if (!EqualIgnoringCase(fileName, baseName, baseLength) || fileName[baseLength] != '.')
        return false;
    if (!EqualIgnoringCase(fileName + nameLength - extensionLength, kExtension, extensionLength))
        return false;
    const char* digest = fileName + baseLength + 1;
    const char* digestEnd = fileName + nameLength - extensionLength;
    for (const char* c = digest; c < digestEnd; ++c)
        if (*c == '.')
            return false;
    return true;
}

bool ComposeCacheFolderPath(char* buffer, std::size_t size, const char* appData,
                            bool withCacheLevel) {
    if (withCacheLevel)
        return FormatBounded(buffer, size, "%s%c.corvane%ccache", appData, kSep, kSep);
    return FormatBounded(buffer, size, "%s%c.corvane", appData, kSep);
}

bool ComposeCacheFilePath(char* buffer, std::size_t size, const char* folder, const char* baseName,
                          const char* digest) {
    return FormatBounded(buffer, size, "%s%c%s.%s.dat", folder, kSep, baseName, digest);
}

bool ComposeSearchPattern(char* buffer, std::size_t size, const char* folder,
                          const char* baseName) {
    return FormatBounded(buffer, size, "%s%c%s*.*", folder, kSep, baseName);
}

bool ComposeEntryPath(char* buffer, std::size_t size, const char* folder, const char* fileName) {
    return FormatBounded(buffer, size, "%s%c%s", folder, kSep, fileName);
}

bool ComposeCacheFileName(char* buffer, std::size_t size, const char* baseName,
                          const char* digest) {
    return FormatBounded(buffer, size, "%s.%s.dat", baseName, digest);
}

bool ComposeTemporaryName(char* buffer, std::size_t size, const char* tag) {
    return FormatBounded(buffer, size, "~%s.tmp", tag);
}

std::uint32_t TemporaryWriterOf(const char* fileName) {
    static constexpr char kExtension[] = ".tmp";
    const std::size_t length = std::strlen(fileName);
    if (length < 1 + 1 + 1 + sizeof kExtension - 1 || fileName[0] != '~' ||
        std::strcmp(fileName + length - (sizeof kExtension - 1), kExtension) != 0)
        return 0;
    std::uint64_t pid = 0;
    const char* c = fileName + 1;
    for (; *c >= '0' && *c <= '9'; ++c) {
        pid = pid * 10 + static_cast<std::uint64_t>(*c - '0');
        if (pid > 0xFFFFFFFFu)
            return 0;
    }
    return (c > fileName + 1 && *c == '-') ? static_cast<std::uint32_t>(pid) : 0;
}

bool SamePathIgnoringCase(const char* a, const char* b) {
    const std::size_t length = std::strlen(a);
    return length == std::strlen(b) && EqualIgnoringCase(a, b, length);
}
