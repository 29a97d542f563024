// The folders the class cache (and anything else the launcher keeps between launches) may put
// files in, opened and checked on their open handles:
//
//   shared    <common application data>/.corvane/cache: every user of the machine shares it; made
//             like /tmp (POSIX 1777, hidden on Windows) so that each user's files stay that user's.
//   personal  <user cache folder>/.corvane/cache: Linux $XDG_CACHE_HOME or $HOME/.cache, Windows
//             the user's local application data folder; the running user's alone (POSIX 0700).
//
// Each level below the base is opened without following a link and made on its handle when
// missing. A level that is a link, not a folder, or one that others may change while it is not
// sticky is refused, so nothing is ever read, written or deleted through a folder another user
// planted or redirected.
#pragma once

#include "platform/cache_files.h"
#include "platform/file_trust.h"

#include <optional>
#include <string>

struct CheckedFolder {
    platform::Folder folder;
    platform::FileFacts facts;
    bool personal = false;
    // The first folder on the way down from the root (the folders above the base included),
    // this one included, that another user could rename or replace (it is not root's or the running
    // user's, or others may write it without the sticky bit); empty when there is none.
    std::string movableLevel;
    // Whether the running user's files stay where that user put them, and keep their path: then
    // a file of the running user's in it may be used without reading it and opened again by its
    // path (see platform::IsTrustedFile). Where an open handle does not pin the folders
    // (POSIX), every folder on the way must be so too.
    bool KeepsOwnFilesInPlace() const {
        return platform::KeepsOwnFilesInPlace(facts) &&
               (platform::kCheckedFilesStayPut || movableLevel.empty());
    }
};

// Why a folder could not be opened, for the trace line or error that names it.
struct FolderRefusal {
    std::string path;
    std::string reason;
};

struct CacheFolderOpen {
    std::optional<CheckedFolder> folder;
    FolderRefusal refusal; // when there is no folder
};

// The system's text for an error code on one line ("system error <n>" when it has none).
std::string ErrorText(std::uint32_t code);

// Opens <appData>/.corvane/cache, the machine-wide cache folder.
CacheFolderOpen OpenSharedCacheFolder(const char* appData);
// Opens <user cache folder>/.corvane/cache, making the user cache folder itself (mode 0700) too
// when it is missing.
CacheFolderOpen OpenPersonalCacheFolder();
