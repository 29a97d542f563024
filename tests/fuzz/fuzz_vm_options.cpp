// The VM-OPTIONS text: preparation ("#" and the delimiter), splitting into tokens and the %XX
// decoding of each token. The first byte picks the executable's folder.
#include "args/text_formats.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kFolders[] = {nullptr, "C:\\Program Files\\App 100%25\\", "/opt/app%/", ""};

void CheckUnescape(const char* token) {
    char* decoded = UnescapeToken(token);
    // Decoding only ever shortens a token.
    if (std::strlen(decoded) > std::strlen(token))
        std::abort();
    std::free(decoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const char* folder = kFolders[data[0] % 4];
    ++data;
    --size;
    // The resource bytes in a block of exactly their size: the reader must add its own NUL.
    unsigned char* resource = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    std::memcpy(resource, data, size);
    const Result<std::string> preparedText =
        PrepareVmOptionsText(size ? resource : nullptr, size, folder);
    if (preparedText) {
        const char* prepared = preparedText->c_str();
        // A blank left in the prepared text can only have come from the folder.
        if (std::strchr(prepared, ' ') != nullptr &&
            (folder == nullptr || !std::strchr(folder, ' ')))
            std::abort();
        for (const std::string& token : SplitVmOptionsText(prepared)) {
            if (token.empty() || token.find(kOptionDelimiter) != std::string::npos)
                std::abort();
            CheckUnescape(token.c_str());
        }
    }
    // The raw bytes as one token, so that "%" at every distance from the end is tried.
    std::string token(reinterpret_cast<const char*>(data), size);
    CheckUnescape(token.c_str());
    std::free(resource);
    return 0;
}
