#include "payload/cache_folders.h"

#include "core/path_levels.h"
#include "platform/app_data.h"
#include "platform/paths.h"
#include "platform/system_error.h"

#include <cstring>

namespace {

constexpr const char* kLevels[] = {".corvane", "cache"};

CacheFolderOpen Refuse(std::string path, std::string reason) {
    return {std::nullopt, {std::move(path), std::move(reason)}};
}

const char* WhyUnusable(const platform::FileFacts& facts) {
    if (facts.kind != platform::FileKind::kFolder)
        return "not a folder";
    return "other users may change it";
}

// Checks the base folder and opens (or makes) the levels below it one by one.
CacheFolderOpen OpenLevels(platform::Folder base, platform::FolderAccess access, bool personal) {
    std::optional<platform::FileFacts> facts = platform::InspectOpenFile(base.handle);
    if (!facts || !platform::IsUsableFolder(*facts))
        return Refuse(base.path, facts ? WhyUnusable(*facts) : "cannot be inspected");
    platform::Folder current = std::move(base);
    // The folders above the base count as much as the levels below it: whoever may rename one of
    // them may swap the whole tree between a check and the VM's open by the path.
    std::string movableLevel;
    if (const std::optional<LevelRefusal> above = FirstChangeableLevel(current.path))
        movableLevel = above->path;
    else if (!platform::KeepsOwnFilesInPlace(*facts))
        movableLevel = current.path;
    for (const char* level : kLevels) {
        const platform::SubfolderOpen next = platform::OpenOrMakeSubfolder(current, level, access);
        const std::string path = current.path + platform::kDirSeparatorText + level;
        if (!next.folder)
            return Refuse(path, "not a folder that can be opened (" +
                                    ErrorText(next.folder.Failure().code) + ")");
        facts = platform::InspectOpenFile(next.folder->handle);
        if (!facts || !platform::IsUsableFolder(*facts))
            return Refuse(path, facts ? WhyUnusable(*facts) : "cannot be inspected");
        // A personal folder must be the user's own; a shared one may have been made by anyone.
        if (personal && !facts->trustedOwner)
            return Refuse(path, "owned by another user");
        if (movableLevel.empty() && !platform::KeepsOwnFilesInPlace(*facts))
            movableLevel = path;
        current = *next.folder;
    }
    return {CheckedFolder{current, *facts, personal, movableLevel}, {}};
}

} // namespace

std::string ErrorText(std::uint32_t code) {
    std::string text = platform::SystemErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "system error " + std::to_string(code) : text;
}

CacheFolderOpen OpenSharedCacheFolder(const char* appData) {
    platform::SystemResult<platform::Folder> base = platform::OpenFolderByPath(appData);
    if (!base)
        return Refuse(appData, ErrorText(base.Failure().code));
    return OpenLevels(std::move(*base), platform::FolderAccess::kShared, false);
}

CacheFolderOpen OpenPersonalCacheFolder() {
    const std::optional<std::string> basePath = platform::UserCacheFolder();
    if (!basePath)
        return Refuse("", "the user's cache folder cannot be determined");
    platform::SystemResult<platform::Folder> base = platform::OpenFolderByPath(basePath->c_str());
    if (!base && platform::IsMissingEntry(base.Failure().code)) {
        // $HOME/.cache of a fresh account: made inside its parent, for the user alone.
        const std::size_t separator = basePath->rfind(platform::kDirSeparator);
        if (separator != std::string::npos && separator + 1 < basePath->size()) {
            const std::string parentPath = basePath->substr(0, separator == 0 ? 1 : separator);
            platform::SystemResult<platform::Folder> parent =
                platform::OpenFolderByPath(parentPath.c_str());
            base = parent
                       ? platform::OpenOrMakeSubfolder(*parent, basePath->c_str() + separator + 1,
                                                       platform::FolderAccess::kPersonal)
                             .folder
                       : std::move(parent);
        }
    }
    if (!base)
        return Refuse(*basePath, ErrorText(base.Failure().code));
    base->path = *basePath;
    return OpenLevels(std::move(*base), platform::FolderAccess::kPersonal, true);
}
