// The hand-off block a first instance receives from any process of the same user.
#include "instance/instance_args_block.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // Exactly the received bytes, so that any read at or past the end is seen.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    std::memcpy(block, data, size);
    std::vector<const char*> texts;
    if (SplitInstanceArgsBlock(size ? block : nullptr, size, &texts)) {
        for (const char* text : texts) {
            const auto* start = reinterpret_cast<const unsigned char*>(text);
            if (start < block || start + std::strlen(text) >= block + size)
                std::abort();
        }
        // What was read must build a block that reads back the same texts.
        const std::vector<unsigned char> rebuilt =
            BuildInstanceArgsBlock(static_cast<int>(texts.size()), texts.data());
        std::vector<const char*> again;
        if (!SplitInstanceArgsBlock(rebuilt.data(), rebuilt.size(), &again) ||
            again.size() != texts.size())
            std::abort();
        for (size_t i = 0; i < texts.size(); ++i)
            if (std::strcmp(texts[i], again[i]) != 0)
                std::abort();
    } else if (!texts.empty()) {
        std::abort();
    }
    std::free(block);
    return 0;
}
