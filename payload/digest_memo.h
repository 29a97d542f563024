// The payload's digest remembered per executable file, so that a launcher without an MD5-SUM
// text hashes its payload once and not at every start. The memo lives in the running user's own
// cache folder, one file per base name ("<base name>.digest-memo"), and holds the digest with the
// identity of the executable it was computed from (device, inode, size, modification and change
// times) and the payload's place in it. It counts only for that very file: one that was replaced,
// rewritten or touched, or a memo that is damaged or that anyone but the user (or the
// administrators) could have written, is not trusted and the digest is computed again.
#pragma once

#include "payload/cache_folders.h"
#include "payload/own_resource.h"

#include <optional>
#include <string>

inline constexpr char kDigestMemoSuffix[] = ".digest-memo";

// The memo's text for this origin and digest, and the digest read back from such a text when it
// was made for exactly this origin (none for any other origin or a damaged text).
std::string FormatDigestMemo(const CarriedBytesOrigin& origin, const std::string& digest);
std::optional<std::string> ParseDigestMemo(const std::string& text,
                                           const CarriedBytesOrigin& origin);

// The digest remembered in folder for the payload at origin, if a trusted memo holds one.
std::optional<std::string> RecallDigest(const CheckedFolder& folder, const char* baseName,
                                        const CarriedBytesOrigin& origin);
// Writes the memo whole under a temporary name and moves it into place; a failure leaves the
// old memo (or none) and costs only a hash at the next start.
bool RememberDigest(const CheckedFolder& folder, const char* baseName,
                    const CarriedBytesOrigin& origin, const std::string& digest);
