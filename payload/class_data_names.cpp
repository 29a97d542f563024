#include "payload/class_data_names.h"

#include <array>
#include <vector>

namespace {

constexpr std::size_t kMaxDigestLength = 64;
constexpr std::size_t kMaxSizeDigits = 18;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    return true;
}

std::vector<std::string_view> SplitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

bool IsNamePart(std::string_view part) {
    if (part.empty())
        return false;
    for (char c : part)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

std::optional<std::int64_t> ParseSize(std::string_view text) {
    if (text.empty() || text.size() > kMaxSizeDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void Fingerprint::Add(std::string_view text) {
    for (char c : text) {
        hash_ ^= static_cast<unsigned char>(c);
        hash_ *= 0x100000001b3ULL;
    }
    // A separator after each field, so that ("ab", "c") and ("a", "bc") differ.
    hash_ ^= 0xff;
    hash_ *= 0x100000001b3ULL;
}

void Fingerprint::Add(std::int64_t number) {
    Add(std::to_string(number));
}

std::string Fingerprint::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i)
        text[15 - i] = kDigits[(hash_ >> (4 * i)) & 0xf];
    return text;
}

std::string ArchiveStem(std::string_view baseName, std::string_view digest,
                        std::string_view fingerprint) {
    std::string safeDigest(digest.substr(0, kMaxDigestLength));
    for (char& c : safeDigest)
        if (!IsNameCharacter(c))
            c = '_';
    if (safeDigest.empty())
        safeDigest.push_back('_');
    std::string stem(baseName);
    stem += '.';
    stem += safeDigest;
    stem += '.';
    stem += fingerprint;
    return stem;
}

std::string ArchiveFileName(std::string_view stem, std::int64_t size) {
    return std::string(stem) + "." + std::to_string(size) + ".jsa";
}

std::string AotCacheFileName(std::string_view stem, std::int64_t size) {
    return std::string(stem) + "." + std::to_string(size) + ".aot";
}

std::string TemporaryArchiveName(std::string_view stem, std::string_view tag) {
    return std::string(stem) + ".~" + std::string(tag) + ".tmp";
}

std::string AotCacheRejectedMarkName(std::string_view stem) {
    return std::string(stem) + ".rejected";
}

std::string DynamicArchiveFallbackName(std::string_view stem) {
    return std::string(stem) + ".dynamic";
}

std::string ArchiveLockName(std::string_view stem) {
    return std::string(stem) + ".lock";
}

std::string MappedArchiveMarkName(std::string_view stem, std::string_view tag) {
    return std::string(stem) + ".~" + std::string(tag) + ".mapped";
}

std::optional<ArchiveEntry> ParseArchiveEntry(std::string_view fileName,
                                              std::string_view baseName) {
    if (baseName.empty() || !StartsWithIgnoringCase(fileName, baseName) ||
        fileName.size() == baseName.size() || fileName[baseName.size()] != '.')
        return std::nullopt;
    const std::vector<std::string_view> parts = SplitAtDots(fileName.substr(baseName.size() + 1));
    if (parts.size() < 3 || !IsNamePart(parts[0]) || !IsNamePart(parts[1]))
        return std::nullopt;
    ArchiveEntry entry;
    entry.stem =
        std::string(fileName.substr(0, baseName.size() + 2 + parts[0].size() + parts[1].size()));
    if (parts.size() == 3 && parts[2] == "lock") {
        entry.kind = ArchiveEntryKind::lock;
        return entry;
    }
    if (parts.size() == 3 && (parts[2] == "rejected" || parts[2] == "dynamic")) {
        entry.kind = ArchiveEntryKind::mechanismMark;
        return entry;
    }
    if (parts.size() != 4)
        return std::nullopt;
    if (parts[3] == "jsa" || parts[3] == "aot") {
        const std::optional<std::int64_t> size = ParseSize(parts[2]);
        if (!size)
            return std::nullopt;
        entry.kind = parts[3] == "jsa" ? ArchiveEntryKind::archive : ArchiveEntryKind::aotCache;
        entry.size = *size;
        return entry;
    }
    if ((parts[3] == "tmp" || parts[3] == "mapped") && parts[2].size() > 1 && parts[2][0] == '~') {
        entry.kind = parts[3] == "tmp" ? ArchiveEntryKind::temporary : ArchiveEntryKind::mappedMark;
        return entry;
    }
    return std::nullopt;
}
