// Who owns a file and who else may change it, taken on the open handle, and the file's bytes
// read through that same handle: a file checked by its path and read by it again could be
// swapped in between.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct FileTrustFacts {
    bool opened = false;
    bool regularFile = false;
    bool ownerIsUser = false;           // the user this process runs as
    bool ownerIsAdministrators = false; // root; the Administrators group or the system account
    bool othersMayWrite = false;        // anyone but the owner, the user and the administrators
    bool tooLarge = false;              // longer than the limit given
    bool symbolicLink = false;          // the path ends in a link (a reparse point), not followed
};

// Opens path for reading and takes its facts; for a regular file of at most maxSize bytes its
// bytes go to bytes. A FIFO or device is never waited on, and a link at the path is not followed:
// whoever owns the link chooses what it leads to, whoever owns the target.
FileTrustFacts ReadFileWithTrustFacts(const char* path, std::size_t maxSize, std::string* bytes);

} // namespace platform
