#include "platform/file_trust.h"

#include "platform/win32/wide_path.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace platform {

namespace {

// Rights that let their holder change what the file holds or who may use it.
constexpr ACCESS_MASK kChangingRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                        FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                        GENERIC_WRITE | GENERIC_ALL;

// The TrustedInstaller service, owner of the system's own files.
constexpr const wchar_t* kTrustedInstallerSid =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

class TrustedSids {
  public:
    TrustedSids() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            userBuffer_.resize(size);
            if (size > 0 && GetTokenInformation(token, TokenUser, userBuffer_.data(), size, &size))
                user_ = reinterpret_cast<TOKEN_USER*>(userBuffer_.data())->User.Sid;
            CloseHandle(token);
        }
        ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller_);
    }
    ~TrustedSids() {
        if (trustedInstaller_ != nullptr)
            LocalFree(trustedInstaller_);
    }
    TrustedSids(const TrustedSids&) = delete;
    TrustedSids& operator=(const TrustedSids&) = delete;

    // Owners that may hold a trusted file; an access entry may also name the placeholders for
    // whoever owns the file.
    bool Contains(PSID sid, bool asAccessEntry) const {
        if (sid == nullptr || !IsValidSid(sid))
            return false;
        if (user_ != nullptr && EqualSid(sid, user_))
            return true;
        if (trustedInstaller_ != nullptr && EqualSid(sid, trustedInstaller_))
            return true;
        if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
            IsWellKnownSid(sid, WinLocalSystemSid))
            return true;
        return asAccessEntry && (IsWellKnownSid(sid, WinCreatorOwnerSid) ||
                                 IsWellKnownSid(sid, WinCreatorOwnerRightsSid));
    }

  private:
    std::vector<unsigned char> userBuffer_;
    PSID user_ = nullptr;
    PSID trustedInstaller_ = nullptr;
};

bool VolumeHasAccessLists(HANDLE file) {
    DWORD flags = 0;
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return true; // unknown: check what the file says
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// Rights over a folder that let their holder move, remove or re-permission the entries in it;
// adding an entry (FILE_ADD_FILE, FILE_ADD_SUBDIRECTORY) changes none of the others'.
constexpr ACCESS_MASK kFolderChangingRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

bool GrantsChangeToOthers(const ACL* acl, const TrustedSids& trusted,
                          ACCESS_MASK changingRights = kChangingRights) {
    if (acl == nullptr)
        return true; // no access list at all: everyone may do everything
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(acl), i, &entry))
            return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 ||
            header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & changingRights) == 0)
            continue;
        if (!trusted.Contains(const_cast<DWORD*>(&allowed->SidStart), true))
            return true;
    }
    return false;
}

// The owner's standing and whether anyone else may change what the handle leads to; both false
// and true (trusted by nobody) when the security cannot be read. A volume without access lists
// has nothing to check.
struct HandleSecurity {
    bool trustedOwner = false;
    bool othersMayChange = true;
    bool readable = false;
};

HandleSecurity SecurityOf(HANDLE file, ACCESS_MASK changingRights = kChangingRights) {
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
    const TrustedSids trusted;
    security = {trusted.Contains(owner, false), GrantsChangeToOthers(acl, trusted, changingRights),
                true};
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

FileTrust CheckPathLevel(const char* path) {
    const std::wstring wide = win32::WidePath(path);
    if (wide.empty())
        return FileTrust::kMissing;
    HANDLE file = CreateFileW(
        wide.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FileTrust::kMissing;
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = GetFileInformationByHandle(file, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const HandleSecurity security =
        SecurityOf(file, folder ? kFolderChangingRights : kChangingRights);
    CloseHandle(file);
    if (!security.readable)
        return FileTrust::kMissing;
    if (!security.trustedOwner)
        return FileTrust::kForeignOwner;
    return security.othersMayChange ? FileTrust::kWritableByOthers : FileTrust::kTrusted;
}

std::string RealPathOf(const char* path) {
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
