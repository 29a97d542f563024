#include "payload/class_cache_store.h"

#include "formats/archive_directory.h"
#include "payload/class_cache.h"
#include "payload/class_cache_names.h"
#include "payload/payload_windows.h"
#include "platform/paths.h"
#include "platform/system_error.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// Other launches held the file exclusively only for the instant of their probe.
constexpr int kSharingRetries = 100;

platform::SystemResult<platform::OwnedFile> OpenWaitingForSharers(const CheckedFolder& folder,
                                                                  const char* name) {
    for (int attempt = 0;; ++attempt) {
        platform::SystemResult<platform::OwnedFile> file =
            platform::OpenEntryForChecking(folder.folder, name);
        if (file || attempt == kSharingRetries ||
            !platform::IsSharingViolation(file.Failure().code))
            return file;
        platform::PauseBriefly();
    }
}

// Compares the bytes from offset `from` on, window by window: the file through one buffer, the
// payload's pages released after each window, so that the check costs a few MiB of memory
// whatever the payload's size.
CacheFileContent CompareOpenFile(platform::FileHandle file, const Payload& payload,
                                 std::uint32_t from = 0) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPayloadWindowSize]);
    bool unreadable = false;
    const bool same = ForEachPayloadWindow(
        static_cast<const unsigned char*>(payload.bytes) + from, payload.size - from,
        [&](std::uint32_t offset, const unsigned char* expected, std::uint32_t length) {
            std::uint32_t done = 0;
            while (done < length) {
                const std::int64_t count = platform::ReadFileAt(
                    file, buffer.get() + done, length - done, from + offset + done);
                if (count < 0)
                    unreadable = true;
                if (count <= 0)
                    return false;
                done += static_cast<std::uint32_t>(count);
            }
            return std::memcmp(buffer.get(), expected, length) == 0;
        });
    if (unreadable)
        return CacheFileContent::kUnreadable;
    // A file that grew while it was read is not the payload either.
    return same && platform::ReadFileAt(file, buffer.get(), 1, payload.size) == 0
               ? CacheFileContent::kPayload
               : CacheFileContent::kOther;
}

CacheFileContent Judge(const CheckedFolder& folder, platform::FileHandle file,
                       const Payload& payload) {
    const std::optional<platform::FileFacts> facts = platform::InspectOpenFile(file);
    if (!facts || facts->kind != platform::FileKind::kRegular)
        return CacheFileContent::kUnreadable;
    const std::optional<std::int64_t> size =
        payload.bytes ? std::optional<std::int64_t>(payload.size) : std::nullopt;
    if (folder.KeepsOwnFilesInPlace() && platform::IsTrustedFile(*facts, size)) {
        if (payload.bytes == nullptr || payload.namedByItsDigest)
            return CacheFileContent::kTrusted;
        // Nobody else changes the file, but two payloads of one size may share a name given by
        // the MD5-SUM text: the directory at the archive's end (every entry's name, size and
        // CRC-32) tells them apart, read alone; the whole when there is none.
        const std::uint32_t from =
            ArchiveDirectoryOffset(static_cast<const unsigned char*>(payload.bytes), payload.size)
                .value_or(0);
        const CacheFileContent content = CompareOpenFile(file, payload, from);
        return content == CacheFileContent::kPayload ? CacheFileContent::kTrusted : content;
    }
    if (payload.bytes != nullptr && facts->size != payload.size)
        return CacheFileContent::kOther;
    if (payload.bytes == nullptr || !platform::kCheckedFilesStayPut)
        return CacheFileContent::kUntrusted;
    return CompareOpenFile(file, payload);
}

std::string SystemErrorLine(std::uint32_t code) {
    const std::string text = platform::SystemErrorText(code);
    return text.empty() ? "Error: system error " + std::to_string(code) + "\n" : "Error: " + text;
}

platform::SystemStatus WritePayload(platform::FileHandle file, const Payload& payload) {
    if (payload.origin && platform::CopyFromOwnExecutable(file, payload.origin->file,
                                                          payload.origin->offset, payload.size))
        return {};
    platform::SystemStatus written;
    ForEachPayloadWindow(payload.bytes, payload.size,
                         [&](std::uint32_t, const unsigned char* bytes, std::uint32_t length) {
                             written = platform::WriteAllBytes(file, bytes, length);
                             return written.HasValue();
                         });
    return written;
}

// Writes the payload into the new file `name`, closed again before it is moved: empty on success,
// else the system's reason, with the file gone again.
std::string WriteNewFile(const CheckedFolder& folder, const char* name, const Payload& payload) {
    platform::SystemResult<platform::OwnedFile> file =
        platform::CreateNewFileIn(folder.folder, name);
    if (!file)
        return SystemErrorLine(file.Failure().code);
    const platform::SystemStatus written = WritePayload(file->Get(), payload);
    if (written)
        return {};
    std::string failure = SystemErrorLine(written.Failure().code);
    *file = platform::OwnedFile(); // closed, so that it can be deleted on every system
    platform::DeleteEntry(folder.folder, name);
    return failure;
}

std::string EntryPath(const CheckedFolder& folder, const char* name) {
    return folder.folder.path + platform::kDirSeparatorText + name;
}

} // namespace

namespace {

CacheFileCheck CheckOnce(const CheckedFolder& folder, const char* name, const Payload& payload) {
    CacheFileCheck check;
    platform::SystemResult<platform::OwnedFile> file = OpenWaitingForSharers(folder, name);
    if (!file) {
        check.openError = file.Failure().code;
        check.content = platform::IsMissingEntry(check.openError) ? CacheFileContent::kMissing
                                                                  : CacheFileContent::kUnreadable;
        return check;
    }
    check.openedHandle = file->Get();
    check.content = Judge(folder, file->Get(), payload);
    // Only a usable file stays open.
    if (IsUsable(check.content))
        check.file = std::move(file).Value();
    return check;
}

} // namespace

CacheFileCheck CheckCacheFile(const CheckedFolder& folder, const char* name,
                              const Payload& payload) {
    for (int attempt = 0;; ++attempt) {
        CacheFileCheck check = CheckOnce(folder, name, payload);
        // The VM opens the file again by its name, and a child JVM given the same class path
        // later still: held in use, no other launch removes or replaces it meanwhile.
        if (!IsUsable(check.content) || platform::HoldInUse(folder.folder, name, check.file.Get()))
            return check;
        check.file = platform::OwnedFile();
        if (attempt == kSharingRetries) {
            check.content = CacheFileContent::kUnreadable;
            return check;
        }
        // Another launch was removing or replacing it at that moment.
        platform::PauseBriefly();
    }
}

CachePlacement PlaceCacheFile(const CheckedFolder& folder, const char* name,
                              const Payload& payload) {
    CachePlacement placement;
    char temporary[kCachePathBufferSize];
    if (!ComposeTemporaryName(temporary, sizeof temporary, platform::UniqueFileTag().c_str())) {
        placement.failure = "Unable to write cache buffer\n";
        return placement;
    }
    if (std::string failure = WriteNewFile(folder, temporary, payload); !failure.empty()) {
        placement.failure = failure + "Unable to write cache buffer\n";
        return placement;
    }
    const bool moved = platform::ReplaceEntryUnlessInUse(folder.folder, temporary, name);
    const std::uint32_t moveError = platform::LastSystemErrorCode();
    if (!moved)
        platform::DeleteEntry(folder.folder, temporary);
    // Checked like any other file: ours now (or, when the move failed, perhaps the copy that
    // another launch of the same version moved into place first).
    placement.check = CheckCacheFile(folder, name, payload);
    if (IsUsable(placement.check.content))
        return placement;
    const std::string path = EntryPath(folder, name);
    placement.failure = SystemErrorLine(moved ? placement.check.openError : moveError);
    if (placement.check.content == CacheFileContent::kUntrusted)
        placement.failure += "Cache file " + path +
                             " may be changed or moved by another user and cannot be replaced\n";
    else if (placement.check.content == CacheFileContent::kOther)
        placement.failure += "Cache file " + path + " holds other content and " +
                             (moved ? "cannot be replaced\n" : "is in use or cannot be replaced\n");
    else if (placement.check.content == CacheFileContent::kUnreadable)
        placement.failure +=
            "Cache file " + path + " cannot be read to check it and cannot be replaced\n";
    else
        placement.failure += "Unable to write cache buffer\n";
    return placement;
}
