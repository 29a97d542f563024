#include "payload/digest_memo.h"

#include "payload/class_cache.h"
#include "payload/class_cache_names.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMemoHeader[] = "wendmoor-digest-memo 1";
// A memo is one short line; anything longer is not one.
constexpr std::uint32_t kMemoLimit = 512;

std::string MemoName(const char* baseName) {
    return std::string(baseName) + kDigestMemoSuffix;
}

bool IsDigestText(const std::string& text) {
    if (text.size() != static_cast<std::size_t>(kDigestTextLength))
        return false;
    for (char c : text)
        if (std::strchr(kDigestAlphabet, c) == nullptr || c == '\0')
            return false;
    return true;
}

// Creates the new file and writes the text; it is closed again on return, before it is moved.
bool WriteNewFile(const platform::Folder& folder, const char* name, const std::string& text) {
    const platform::SystemResult<platform::OwnedFile> file =
        platform::CreateNewFileIn(folder, name);
    return file && platform::WriteAllBytes(file->Get(), text.data(),
                                           static_cast<std::uint32_t>(text.size()));
}

} // namespace

std::string FormatDigestMemo(const CarriedBytesOrigin& origin, const std::string& digest) {
    char line[kMemoLimit];
    const int length = std::snprintf(
        line, sizeof line,
        "%s %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRIu64 " %" PRIu32
        " %s\n",
        kMemoHeader, origin.file.device, origin.file.inode, origin.file.size,
        origin.file.modifiedNs, origin.file.changedNs, origin.offset, origin.size, digest.c_str());
    return length > 0 && length < static_cast<int>(sizeof line) ? std::string(line, length)
                                                                : std::string();
}

std::optional<std::string> ParseDigestMemo(const std::string& text,
                                           const CarriedBytesOrigin& origin) {
    // The digest is the line's last word; the rest must be exactly what this origin formats to,
    // so every field is compared and a damaged or foreign line never matches.
    if (text.size() < static_cast<std::size_t>(kDigestTextLength) + 2 || text.back() != '\n')
        return std::nullopt;
    const std::string digest = text.substr(text.size() - 1 - kDigestTextLength, kDigestTextLength);
    if (!IsDigestText(digest) || FormatDigestMemo(origin, digest) != text)
        return std::nullopt;
    return digest;
}

std::optional<std::string> RecallDigest(const CheckedFolder& folder, const char* baseName,
                                        const CarriedBytesOrigin& origin) {
    if (!folder.KeepsOwnFilesInPlace())
        return std::nullopt;
    const platform::SystemResult<platform::OwnedFile> file =
        platform::OpenEntryForChecking(folder.folder, MemoName(baseName).c_str());
    if (!file)
        return std::nullopt;
    const std::optional<platform::FileFacts> facts = platform::InspectOpenFile(file->Get());
    if (!facts || !platform::IsTrustedFile(*facts, std::nullopt) || facts->size <= 0 ||
        facts->size >= kMemoLimit)
        return std::nullopt;
    char bytes[kMemoLimit];
    const std::int64_t count = platform::ReadFileAt(file->Get(), bytes, kMemoLimit, 0);
    if (count != facts->size)
        return std::nullopt;
    return ParseDigestMemo(std::string(bytes, static_cast<std::size_t>(count)), origin);
}

bool RememberDigest(const CheckedFolder& folder, const char* baseName,
                    const CarriedBytesOrigin& origin, const std::string& digest) {
    const std::string text = FormatDigestMemo(origin, digest);
    char temporary[kCachePathBufferSize];
    if (text.empty() || !folder.KeepsOwnFilesInPlace() ||
        !ComposeTemporaryName(temporary, sizeof temporary, platform::UniqueFileTag().c_str()))
        return false;
    if (WriteNewFile(folder.folder, temporary, text) &&
        platform::ReplaceEntry(folder.folder, temporary, MemoName(baseName).c_str()))
        return true;
    platform::DeleteEntry(folder.folder, temporary);
    return false;
}
