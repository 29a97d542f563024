#include "platform/win32/access_list.h"

#include <sddl.h>

namespace platform::win32 {

namespace {

// The TrustedInstaller service, owner of the system's own files.
constexpr const wchar_t* kTrustedInstallerSid =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::vector<BYTE> CopyOfSid(PSID sid) {
    if (sid == nullptr || !IsValidSid(sid))
        return {};
    const auto* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

bool Matches(PSID sid, const std::vector<BYTE>& known) {
    return !known.empty() && EqualSid(sid, const_cast<BYTE*>(known.data()));
}

} // namespace

TrustedPrincipals::TrustedPrincipals(PSID user) : user_(CopyOfSid(user)) {
    PSID trustedInstaller = nullptr;
    if (ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) {
        trustedInstaller_ = CopyOfSid(trustedInstaller);
        LocalFree(trustedInstaller);
    }
}

TrustedPrincipals TrustedPrincipals::OfThisProcess() {
    std::vector<BYTE> buffer;
    PSID user = nullptr;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        buffer.resize(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        CloseHandle(token);
    }
    return TrustedPrincipals(user);
}

bool TrustedPrincipals::Contains(PSID sid, bool asAccessEntry) const {
    if (sid == nullptr || !IsValidSid(sid))
        return false;
    if (Matches(sid, user_) || Matches(sid, trustedInstaller_))
        return true;
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid))
        return true;
    return asAccessEntry && (IsWellKnownSid(sid, WinCreatorOwnerSid) ||
                             IsWellKnownSid(sid, WinCreatorOwnerRightsSid));
}

bool AccessListLetsOthersChange(const ACL* acl, const TrustedPrincipals& trusted,
                                ACCESS_MASK rights) {
    if (acl == nullptr)
        return true;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(acl), i, &entry))
            return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        // A conditional (callback) allow has the plain allow's mask and SID, followed by its
        // condition; it may well hold, so it counts as an allow.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
            header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & rights) == 0)
            continue;
        if (!trusted.Contains(const_cast<DWORD*>(&allowed->SidStart), true))
            return true;
    }
    return false;
}

} // namespace platform::win32
