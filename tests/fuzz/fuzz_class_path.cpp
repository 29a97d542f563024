// The CLASS-PATH text: expansion of "#" and "@" entries under both path conventions, the class
// path buffer that grows as entries are added, and the class path option built from it.
#include "args/option_list.h"
#include "args/text_formats.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const bool windows = data[0] & 1;
    const bool folderKnown = data[0] & 2;
    const PathConventions& conventions = windows ? kWindowsPaths : kPosixPaths;
    const char* folder = folderKnown ? (windows ? "C:\\App\\" : "/opt/app/") : nullptr;
    ++data;
    --size;
    unsigned char* resource = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    std::memcpy(resource, data, size);
    const ClassPathExpansion expansion =
        ExpandClassPathText(resource, size, folder, windows ? "C:\\jre" : "/jre", conventions);
    std::free(resource);
    if (!expansion.text.empty() && expansion.text.back() != conventions.pathListSeparator)
        std::abort();
    if (expansion.text.find('\0') != std::string::npos)
        std::abort();

    // The platform's class path buffer, fed with the expanded entries one by one.
    OptionList options;
    std::string entry;
    for (char c : expansion.text) {
        if (c != conventions.pathListSeparator) {
            entry += c;
            continue;
        }
        options.AddClassPath(entry.c_str());
        entry.clear();
    }
    if (options.ClassPath().size() >= static_cast<size_t>(options.ClassPathCapacity()))
        std::abort();
    static_cast<void>(options.AddClassPathOption());
    const char* option = options[options.Count() - 1].optionString;
    if (std::strncmp(option, "-Djava.class.path=", 18) != 0)
        std::abort();
    return 0;
}
