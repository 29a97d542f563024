// The command-line parser: the input is split at NUL bytes into the argument words.
#include "args/command_line.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    // Every word in a block of its own, so that reading past one is seen.
    std::vector<char*> words;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start <= size && words.size() < 256;) {
        const void* nul = std::memchr(text + start, '\0', size - start);
        const size_t end = nul ? static_cast<const char*>(nul) - text : size;
        char* word = static_cast<char*>(std::malloc(end - start + 1));
        std::memcpy(word, text + start, end - start);
        word[end - start] = '\0';
        words.push_back(word);
        start = end + 1;
    }
    // The parser moves the leftover words to the front of the array it is given: free the words
    // through a list of their own.
    const std::vector<char*> owned = words;
    int count = static_cast<int>(words.size());
    char** list = words.data();
    LaunchSwitches switches;
    OptionList options;
    if (ParseArguments(&count, &list, &switches, &options)) {
        // The leftover words take the first places of the same array.
        if (list != words.data() || count < 0 || count > static_cast<int>(words.size()))
            std::abort();
        for (int i = 0; i < count; ++i)
            if (std::strlen(list[i]) > size)
                std::abort();
    }
    for (int i = 0; i < options.Count(); ++i)
        if (options[i].optionString == nullptr)
            std::abort();
    for (char* word : owned)
        std::free(word);
    return 0;
}
