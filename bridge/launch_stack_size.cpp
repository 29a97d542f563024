#include "bridge/launch_stack_size.h"

#include "formats/memory_size.h"

#include <cstring>
#include <limits>

std::size_t LaunchThreadStackSize(const JavaVMOption* options, int count) {
    std::size_t size = kDefaultLaunchStackSize;
    for (int i = 0; i < count; ++i) {
        const char* text = options[i].optionString;
        if (text == nullptr || std::strncmp(text, "-Xss", 4) != 0)
            continue;
        unsigned long long given = 0;
        if (ParseMemorySize(text + 4, &given) && given > 0 &&
            given <= std::numeric_limits<std::size_t>::max())
            size = given < kLeastLaunchStackSize ? kLeastLaunchStackSize
                                                 : static_cast<std::size_t>(given);
    }
    return size;
}
