#include "core/trusted_file.h"

std::string TrustRefusal(const platform::FileTrustFacts& facts) {
    if (facts.symbolicLink)
        return "a symbolic link";
    if (!facts.opened)
        return "cannot be read";
    if (!facts.regularFile)
        return "not a regular file";
    if (!facts.ownerIsUser && !facts.ownerIsAdministrators)
        return "owned by another user";
    if (facts.othersMayWrite)
        return "others may write it";
    if (facts.tooLarge)
        return "larger than the limit";
    return {};
}

std::optional<std::string> ReadTrustedFile(const char* path, std::size_t maxSize,
                                           std::string* refusal) {
    std::string bytes;
    *refusal = TrustRefusal(platform::ReadFileWithTrustFacts(path, maxSize, &bytes));
    if (!refusal->empty())
        return std::nullopt;
    return bytes;
}
