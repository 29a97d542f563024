#include "platform/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileTrust TrustOfStatus(const struct stat& status) {
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return FileTrust::kForeignOwner;
    if (!S_ISLNK(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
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

} // namespace platform
