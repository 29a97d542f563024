#include "platform/file_trust.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool HasTrustedOwner(const struct stat& status) {
    return status.st_uid == geteuid() || status.st_uid == 0;
}

bool OthersMayWrite(const struct stat& status) {
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

FileTrust TrustOfStatus(const struct stat& status) {
    if (!HasTrustedOwner(status))
        return FileTrust::kForeignOwner;
    if (!S_ISLNK(status.st_mode) && OthersMayWrite(status))
        return FileTrust::kWritableByOthers;
    return FileTrust::kTrusted;
}

} // namespace

FileTrust CheckFileTrust(const char* path) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return FileTrust::kMissing;
    const FileTrust link = TrustOfStatus(status);
    if (link != FileTrust::kTrusted || !S_ISLNK(status.st_mode))
        return link;
    if (stat(path, &status) != 0)
        return FileTrust::kMissing;
    return TrustOfStatus(status);
}

void CloseHeldLevel(std::intptr_t) {}

FileTrust CheckPathLevel(const char* path, LevelHold*) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return FileTrust::kMissing;
    if (!HasTrustedOwner(status))
        return FileTrust::kForeignOwner;
    // In a sticky folder nobody but an entry's owner (and the folder's) may move or remove it.
    if (S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0)
        return FileTrust::kTrusted;
    return TrustOfStatus(status);
}

std::string RealPathOf(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? std::string(resolved) : std::string();
}

std::optional<FileFacts> InspectOpenFile(std::intptr_t handle) {
    struct stat info;
    if (fstat(static_cast<int>(handle), &info) != 0)
        return std::nullopt;
    FileFacts facts;
    facts.kind = S_ISREG(info.st_mode)   ? FileKind::kRegular
                 : S_ISDIR(info.st_mode) ? FileKind::kFolder
                                         : FileKind::kOther;
    facts.trustedOwner = HasTrustedOwner(info);
    facts.othersMayWrite = OthersMayWrite(info);
    facts.sharedSticky = facts.kind == FileKind::kFolder && (info.st_mode & S_ISVTX) != 0 &&
                         (info.st_mode & S_IWOTH) != 0;
    facts.size = info.st_size;
    return facts;
}

} // namespace platform
