#include "platform/file_trust.h"

#include "platform/win32/access_list.h"
#include "platform/win32/wide_path.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace platform {

namespace {

using win32::kFileChangingRights;
using win32::kFolderChangingRights;

bool VolumeHasAccessLists(HANDLE file) {
    DWORD flags = 0;
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true; // unknown: check what the file says
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The owner's standing and whether anyone else may change what the handle leads to; both false
// and true (trusted by nobody) when the security cannot be read. A volume without access lists
// has nothing to check.
struct HandleSecurity {
    bool trustedOwner = false;
    bool othersMayChange = true;
    bool readable = false;
};

HandleSecurity SecurityOf(HANDLE file, ACCESS_MASK changingRights = kFileChangingRights) {
    HandleSecurity security;
    if (!VolumeHasAccessLists(file))
        return {true, false, true};
    PSID owner = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &acl, nullptr, &descriptor) != ERROR_SUCCESS)
        return security;
    const win32::TrustedPrincipals trusted = win32::TrustedPrincipals::OfThisProcess();
    security = {trusted.Contains(owner, false),
                win32::AccessListLetsOthersChange(acl, trusted, changingRights), true};
    LocalFree(descriptor);
    return security;
}

} // namespace

FileTrust CheckFileTrust(const char* path) {
    const std::wstring wide = win32::WidePath(path);
    if (wide.empty())
        return FileTrust::kMissing;
    // Backup semantics open folders as well as files; the check reads the handle's own
    // security, so a file swapped in after the open does not count.
    HANDLE file = CreateFileW(wide.c_str(), READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileTrust::kMissing;
    const HandleSecurity security = SecurityOf(file);
    CloseHandle(file);
    if (!security.readable)
        return FileTrust::kMissing;
    if (!security.trustedOwner)
        return FileTrust::kForeignOwner;
    return security.othersMayChange ? FileTrust::kWritableByOthers : FileTrust::kTrusted;
}

void CloseHeldLevel(std::intptr_t handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

FileTrust CheckPathLevel(const char* path, LevelHold* hold) {
    const std::wstring wide = win32::WidePath(path);
    if (wide.empty())
        return FileTrust::kMissing;
    // Held, the level is opened without delete sharing so that it cannot be renamed away while
    // the handle lives (writing stays shared: others may still add entries to a folder). A share
    // mode binds others only for a handle with data access: traverse (a file's execute) is the
    // one that a lookup and a load need anyway.
    const DWORD access = READ_CONTROL | FILE_READ_ATTRIBUTES | (hold ? FILE_TRAVERSE : 0);
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (hold ? 0 : FILE_SHARE_DELETE);
    HANDLE file = CreateFileW(wide.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileTrust::kMissing;
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = GetFileInformationByHandle(file, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const HandleSecurity security =
        SecurityOf(file, folder ? kFolderChangingRights : kFileChangingRights);
    if (hold)
        hold->emplace_back(reinterpret_cast<std::intptr_t>(file));
    else
        CloseHandle(file);
    if (!security.readable)
        return FileTrust::kMissing;
    if (!security.trustedOwner)
        return FileTrust::kForeignOwner;
    return security.othersMayChange ? FileTrust::kWritableByOthers : FileTrust::kTrusted;
}

namespace {

// The path the system names for what path leads to; empty when it names none.
std::string FinalPathOf(const char* path) {
    HANDLE file = CreateFileW(win32::WidePath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::wstring full(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(
        file, full.data(), static_cast<DWORD>(full.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= full.size())
        return {};
    full.resize(length);
    // The "\\?\" form for a drive, "\\?\UNC\" for a share: the launcher's paths are plain.
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
        full = L"\\\\" + full.substr(8);
    else if (full.rfind(L"\\\\?\\", 0) == 0)
        full = full.substr(4);
    return Narrow(full);
}

bool IsLink(const char* path) {
    const DWORD attributes = GetFileAttributesW(win32::WidePath(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

std::string RealPathOf(const char* path) {
    if (std::string real = FinalPathOf(path); !real.empty())
        return real;
    // Some systems (Wine) name nothing beyond MAX_PATH: then the real path is that of the folder
    // with the last name as it stands, as long as that entry is no link itself.
    const std::string given = path;
    const std::size_t separator = given.find_last_of('\\');
    if (separator == std::string::npos || separator + 1 >= given.size() || IsLink(path))
        return {};
    std::string folder = given.substr(0, separator);
    if (folder.back() == ':')
        folder += '\\'; // "C:" alone would be the drive's current folder
    folder = RealPathOf(folder.c_str());
    if (folder.empty())
        return {};
    if (folder.back() != '\\')
        folder += '\\';
    return folder + given.substr(separator + 1);
}

std::optional<FileFacts> InspectOpenFile(std::intptr_t handle) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    FileFacts facts;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        facts.kind = FileKind::kOther;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        facts.kind = FileKind::kFolder;
    else if (GetFileType(file) == FILE_TYPE_DISK)
        facts.kind = FileKind::kRegular;
    facts.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const HandleSecurity security = SecurityOf(file);
    facts.trustedOwner = security.trustedOwner;
    facts.othersMayWrite = security.othersMayChange;
    // In the common application data folder each file belongs to its creator (CREATOR OWNER),
    // which keeps every user's files that user's own where all may create them.
    facts.sharedSticky = facts.kind == FileKind::kFolder && facts.othersMayWrite;
    return facts;
}

} // namespace platform
