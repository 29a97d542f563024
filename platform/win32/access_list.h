// How an access list is judged: which principals count as the user's own side, and whether an
// entry lets anyone else change a file, or move or replace what lies in a folder.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::win32 {

// Rights over a file that let their holder change what it holds, move or remove it, or change
// who may.
inline constexpr ACCESS_MASK kFileChangingRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
    WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Rights over a folder on the way to a file that let their holder move, remove or replace the
// entries in it, move the folder itself or change who may. Adding entries (FILE_ADD_FILE,
// FILE_ADD_SUBDIRECTORY) is no such right: a name that exists cannot be taken by a new entry, an
// existing entry is replaced only by whoever may delete it (DELETE on it, FILE_DELETE_CHILD on
// its folder), and what another user adds is that user's and fails the owner test. That is how
// a drive root lets every user make folders of their own without making the installed
// programs' folders changeable. GENERIC_WRITE stays, as a generic right is never mapped in a
// stored entry and its meaning is not ours to guess.
inline constexpr ACCESS_MASK kFolderChangingRights =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The principals whose files count as the user's own: the running user, the Administrators
// group, LocalSystem and the TrustedInstaller service.
class TrustedPrincipals {
  public:
    // The principals of the running process.
    static TrustedPrincipals OfThisProcess();
    // The same with another SID taking the place of the running user (for tests).
    explicit TrustedPrincipals(PSID user);

    // Whether sid may own a trusted file; as an access entry it may also be a placeholder for
    // whoever owns the file (CREATOR OWNER, OWNER RIGHTS).
    bool Contains(PSID sid, bool asAccessEntry) const;

  private:
    TrustedPrincipals() = default;
    std::vector<BYTE> user_;
    std::vector<BYTE> trustedInstaller_;
};

// Whether an entry of acl that applies to the object itself allows anyone outside trusted one
// of rights. No access list at all (a null one) allows everyone everything. Entries that only
// pass on to children are not looked at, nor are denying ones: leaving them out can only make
// the answer stricter.
bool AccessListLetsOthersChange(const ACL* acl, const TrustedPrincipals& trusted,
                                ACCESS_MASK rights);

} // namespace platform::win32
