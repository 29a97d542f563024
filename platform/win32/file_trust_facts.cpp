#include "platform/file_trust_facts.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <aclapi.h>
#include <memory>

namespace platform {

namespace {

// Rights that let a holder change what the file says or who may change it.
constexpr ACCESS_MASK kWriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

struct TrustedSids {
    std::unique_ptr<BYTE[]> userBuffer;
    PSID user = nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    BYTE system[SECURITY_MAX_SID_SIZE] = {};

    bool Load() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        userBuffer = std::make_unique<BYTE[]>(size ? size : 1);
        const bool got =
            size && GetTokenInformation(token, TokenUser, userBuffer.get(), size, &size);
        CloseHandle(token);
        if (!got)
            return false;
        user = reinterpret_cast<TOKEN_USER*>(userBuffer.get())->User.Sid;
        DWORD adminSize = sizeof administrators;
        DWORD systemSize = sizeof system;
        return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators,
                                  &adminSize) &&
               CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize);
    }
    bool IsAdministrators(PSID sid) const {
        return EqualSid(sid, const_cast<BYTE*>(administrators)) ||
               EqualSid(sid, const_cast<BYTE*>(system));
    }
    bool IsTrusted(PSID sid) const { return EqualSid(sid, user) || IsAdministrators(sid); }
};

bool OthersMayWrite(PACL dacl, const TrustedSids& sids) {
    if (dacl == nullptr) // no list at all: everyone has every right
        return true;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry))
            return true;
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & kWriteRights) && !sids.IsTrusted(sid))
            return true;
    }
    return false;
}

void ReadAll(HANDLE file, std::size_t maxSize, FileTrustFacts& facts, std::string* bytes) {
    std::string data(maxSize + 1, '\0');
    std::size_t filled = 0;
    DWORD count = 0;
    while (filled < data.size() &&
           ReadFile(file, data.data() + filled, static_cast<DWORD>(data.size() - filled), &count,
                    nullptr) &&
           count > 0)
        filled += count;
    facts.tooLarge = filled > maxSize;
    data.resize(filled);
    *bytes = std::move(data);
}

} // namespace

FileTrustFacts ReadFileWithTrustFacts(const char* path, std::size_t maxSize, std::string* bytes) {
    FileTrustFacts facts;
    // Others may read while it is open, nobody may write.
    HANDLE file =
        CreateFileW(FileCallPath(path).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return facts;
    facts.opened = true;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        facts.symbolicLink = true;
        CloseHandle(file);
        return facts;
    }
    TrustedSids sids;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
        !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && sids.Load() &&
        GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) == ERROR_SUCCESS) {
        facts.regularFile = true;
        facts.ownerIsUser = owner && EqualSid(owner, sids.user);
        facts.ownerIsAdministrators = owner && sids.IsAdministrators(owner);
        facts.othersMayWrite = OthersMayWrite(dacl, sids);
        const std::uint64_t size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                                   information.nFileSizeLow;
        facts.tooLarge = size > maxSize;
        if (!facts.tooLarge)
            ReadAll(file, maxSize, facts, bytes);
    }
    if (descriptor)
        LocalFree(descriptor);
    CloseHandle(file);
    return facts;
}

} // namespace platform
