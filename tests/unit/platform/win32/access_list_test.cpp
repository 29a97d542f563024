/*
 * Checks the judgement whether a Windows access list lets anyone but trusted principals change a
 * file or folder. Each case lists its entries in readable form; they are built into a binary ACL,
 * with SID texts turned into bytes on the way, and that one list is judged twice, with the rights
 * that matter for a folder on the path and with those that matter for the file itself. The trusted
 * set is built around one fixed user SID. Separate tests cover a null list and the question
 * whether a SID counts as a trusted owner.
 */
#include "platform/win32/access_list.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::win32::AccessListLetsOthersChange;
using platform::win32::kFileChangingRights;
using platform::win32::kFolderChangingRights;
using platform::win32::TrustedPrincipals;

// The two users differ in the last number alone, so a comparison that stopped at the machine part
// of the SID would take one for the other.
constexpr const char* kUser = "S-1-5-21-1-2-3-1001";
constexpr const char* kOtherUser = "S-1-5-21-1-2-3-1002";
// Written out in full because SDDL has no two-letter short form for this service account.
constexpr const char* kTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Takes full SIDs and the two-letter SDDL forms. The system allocates the SID, and LocalFree must
// release it, so the bytes are copied into a vector that the caller owns.
std::vector<BYTE> Sid(const char* text) {
    PSID sid = nullptr;
    EXPECT_TRUE(ConvertStringSidToSidA(text, &sid)) << text;
    const auto* bytes = static_cast<const BYTE*>(sid);
    std::vector<BYTE> copy(bytes, bytes + GetLengthSid(sid));
    LocalFree(sid);
    return copy;
}

// One entry before it is made binary. The mask is stored as given, so generic rights such as
// GENERIC_ALL reach the judgement without being mapped to file rights.
struct Entry {
    BYTE type; // ACCESS_ALLOWED_ACE_TYPE, ACCESS_DENIED_ACE_TYPE, ACCESS_ALLOWED_CALLBACK_ACE_TYPE
    BYTE flags;
    ACCESS_MASK mask;
    const char* sid; // "WD" (Everyone), "BU" (Users), ... or a full SID text
};

// An access list of the entries in order, each written byte for byte as the file system
// stores them (a callback entry with an empty condition).
std::vector<BYTE> AccessList(const std::vector<Entry>& entries) {
    // 128 bytes per entry is ample: header and mask take 8 bytes and the longest SID 68. With too
    // little room AddAce would fail.
    std::vector<BYTE> list(sizeof(ACL) + entries.size() * 128);
    EXPECT_TRUE(InitializeAcl(reinterpret_cast<ACL*>(list.data()), static_cast<DWORD>(list.size()),
                              ACL_REVISION));
    for (const Entry& entry : entries) {
        const std::vector<BYTE> sid = Sid(entry.sid);
        // SidStart is merely the first DWORD of the SID, so the size counts from its offset, not
        // from sizeof the struct. For kUser, with five sub-authorities, that is 8 + (8 + 5 * 4) =
        // 36 bytes.
        std::vector<BYTE> ace(offsetof(ACCESS_ALLOWED_ACE, SidStart) + sid.size());
        auto* header = reinterpret_cast<ACE_HEADER*>(ace.data());
        header->AceType = entry.type;
        header->AceFlags = entry.flags;
        header->AceSize = static_cast<WORD>(ace.size());
        // Deny and callback entries have the mask and the SID at the same offsets as allow
        // entries, so this one struct serves for all three types.
        reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace.data())->Mask = entry.mask;
        std::memcpy(ace.data() + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid.data(), sid.size());
        // MAXDWORD appends the entry at the end. AddAce does not sort, so the order in the case is
        // the order in the list, which the case with a deny before an allow depends on.
        EXPECT_TRUE(AddAce(reinterpret_cast<ACL*>(list.data()), ACL_REVISION, MAXDWORD, ace.data(),
                           static_cast<DWORD>(ace.size())));
    }
    return list;
}

constexpr BYTE kAllow = ACCESS_ALLOWED_ACE_TYPE;
constexpr BYTE kDeny = ACCESS_DENIED_ACE_TYPE;
// Entries with these flags apply to the object itself and also pass to the files and folders made
// in it. The INHERITED_ACE flag is not part of it.
constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// With INHERIT_ONLY_ACE the entry has no effect on the object that carries it, so the judgement
// has to skip it however much it grants.
constexpr BYTE kChildrenOnly = kInherited | INHERIT_ONLY_ACE;
constexpr ACCESS_MASK kReadExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
// Includes DELETE but not WRITE_DAC, WRITE_OWNER or FILE_DELETE_CHILD, which have cases of their
// own.
constexpr ACCESS_MASK kModify = kReadExecute | FILE_GENERIC_WRITE | DELETE;

// The two verdicts can differ because one bit means different things: FILE_ADD_SUBDIRECTORY on a
// folder is FILE_APPEND_DATA on a file, and FILE_ADD_FILE is FILE_WRITE_DATA. So "drive_root"
// passes as a folder on the way, where adding a sibling replaces nothing, but not as the file
// itself.
struct AccessCase {
    const char* name;
    std::vector<Entry> entries;
    bool folderChangeable; // judged as a folder on the way
    bool fileChangeable;   // judged as the file itself (or a folder of the runtime)
};

// The lists of the usual places of a Windows machine, and the entries that must and must not
// count. A drive root lets authenticated users make folders (add a subfolder, and full rights
// over what they make); the program folders let users read; neither may let anyone else replace
// an installed runtime.
const AccessCase kCases[] = {
    {"drive_root",
     {{kAllow, kInherited, FILE_ALL_ACCESS, "BA"},
      {kAllow, kInherited, FILE_ALL_ACCESS, "SY"},
      {kAllow, kInherited, kReadExecute, "BU"},
      {kAllow, kChildrenOnly, kModify, "AU"},
      {kAllow, 0, FILE_ADD_SUBDIRECTORY, "AU"}},
     false,
     true},
    {"program_files",
     {{kAllow, 0, FILE_ALL_ACCESS, kTrustedInstaller},
      {kAllow, kChildrenOnly, GENERIC_ALL, kTrustedInstaller},
      {kAllow, 0, kModify, "SY"},
      {kAllow, 0, kModify, "BA"},
      {kAllow, 0, kReadExecute, "BU"},
      {kAllow, kChildrenOnly, GENERIC_READ | GENERIC_EXECUTE, "BU"},
      {kAllow, kChildrenOnly, GENERIC_ALL, "CO"}},
     false,
     false},
    {"program_data_adds_only",
     {{kAllow, kInherited, FILE_ALL_ACCESS, "SY"},
      {kAllow, kInherited, kReadExecute, "BU"},
      {kAllow, CONTAINER_INHERIT_ACE, FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_EA, "BU"}},
     false,
     true},
    {"user_profile",
     {{kAllow, kInherited, FILE_ALL_ACCESS, "SY"},
      {kAllow, kInherited, FILE_ALL_ACCESS, "BA"},
      {kAllow, kInherited, FILE_ALL_ACCESS, kUser}},
     false,
     false},
    {"folder_made_in_drive_root_by_another",
     {{kAllow, kInherited, FILE_ALL_ACCESS, "SY"}, {kAllow, 0, kModify, "AU"}},
     true,
     true},
    {"users_delete_children", {{kAllow, 0, kReadExecute | FILE_DELETE_CHILD, "BU"}}, true, true},
    {"everyone_delete", {{kAllow, 0, DELETE, "WD"}}, true, true},
    {"other_user_write_dac", {{kAllow, 0, WRITE_DAC, kOtherUser}}, true, true},
    {"other_user_write_owner", {{kAllow, 0, WRITE_OWNER, kOtherUser}}, true, true},
    {"other_user_generic_all", {{kAllow, 0, GENERIC_ALL, kOtherUser}}, true, true},
    {"other_user_generic_write", {{kAllow, 0, GENERIC_WRITE, kOtherUser}}, true, true},
    {"other_user_writes_data", {{kAllow, 0, FILE_WRITE_DATA, kOtherUser}}, false, true},
    {"deny_first_does_not_excuse_an_allow",
     {{kDeny, 0, FILE_DELETE_CHILD, "WD"}, {kAllow, 0, FILE_DELETE_CHILD, "WD"}},
     true,
     true},
    {"conditional_allow_counts",
     {{ACCESS_ALLOWED_CALLBACK_ACE_TYPE, 0, FILE_DELETE_CHILD, "BU"}},
     true,
     true},
    {"children_only_entry_does_not_count",
     {{kAllow, kChildrenOnly, GENERIC_ALL, "WD"}},
     false,
     false},
    {"creator_owner_placeholder", {{kAllow, 0, FILE_ALL_ACCESS, "CO"}}, false, false},
    {"empty_list", {}, false, false},
};

class AccessListTest : public testing::TestWithParam<AccessCase> {};

TEST_P(AccessListTest, JudgesFoldersOnTheWayAndFiles) {
    const std::vector<BYTE> user = Sid(kUser);
    // The cast is needed because a PSID is a pointer to non-const data. The vector is a named
    // variable so that its bytes stay valid throughout the test.
    const TrustedPrincipals trusted(const_cast<BYTE*>(user.data()));
    const std::vector<BYTE> list = AccessList(GetParam().entries);
    const auto* acl = reinterpret_cast<const ACL*>(list.data());
    EXPECT_EQ(AccessListLetsOthersChange(acl, trusted, kFolderChangingRights),
              GetParam().folderChangeable);
    // The file rights are the stricter measure: no case in the table is changeable as a folder but
    // not as a file.
    EXPECT_EQ(AccessListLetsOthersChange(acl, trusted, kFileChangingRights),
              GetParam().fileChangeable);
}

INSTANTIATE_TEST_SUITE_P(Places, AccessListTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AccessCase>& info) {
                             // GoogleTest builds the test's name from this, so case names must be
                             // unique and consist of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// In Windows a missing list grants everyone full access, while a list without entries grants
// nothing. The null pointer must therefore give the opposite answer to the "empty_list" case.
TEST(AccessListTest, NoListAtAllLetsEveryoneChange) {
    const std::vector<BYTE> user = Sid(kUser);
    const TrustedPrincipals trusted(const_cast<BYTE*>(user.data()));
    EXPECT_TRUE(AccessListLetsOthersChange(nullptr, trusted, kFolderChangingRights));
}

TEST(TrustedPrincipalsTest, OwnersOfTrustedFiles) {
    const std::vector<BYTE> user = Sid(kUser);
    const TrustedPrincipals trusted(const_cast<BYTE*>(user.data()));
    const auto owns = [&](const char* text) {
        std::vector<BYTE> sid = Sid(text);
        // The second argument is false because the SID is asked about as the owner of a file, not
        // as the principal named in an entry.
        return trusted.Contains(sid.data(), false);
    };
    for (const char* sid : {kUser, "BA", "SY", kTrustedInstaller})
        EXPECT_TRUE(owns(sid)) << sid;
    // Placeholders stand for the owner in an entry, never as the owner.
    for (const char* sid : {kOtherUser, "BU", "AU", "WD", "CO", "S-1-5-7"})
        EXPECT_FALSE(owns(sid)) << sid;
    // The same SID that was refused above as an owner is accepted with true, as in the
    // "creator_owner_placeholder" case, where full rights for it count as harmless.
    std::vector<BYTE> creatorOwner = Sid("CO");
    EXPECT_TRUE(trusted.Contains(creatorOwner.data(), true));
}

} // namespace
