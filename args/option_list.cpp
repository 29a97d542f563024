#include "args/option_list.h"

#include "args/text_formats.h"
#include "core/checked_alloc.h"
#include "core/diagnostics.h"
#include "core/path_conventions.h"
#include "core/launcher_state.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::int32_t kInitialOptionCapacity = 4;
constexpr std::int32_t kClassPathGrowthStep = kInitialClassPathCapacity;
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

void CreateClassPathBuffer() {
    launcherState.classPath = static_cast<char*>(CheckedMalloc(kInitialClassPathCapacity));
    std::memset(launcherState.classPath, 0, kInitialClassPathCapacity);
    launcherState.classPathCapacity = kInitialClassPathCapacity;
}

} // namespace

void AddOption(const char* text, void* extraInfo) {
    Trace("Add Option  %s\n", text);
    if (launcherState.options == nullptr ||
        launcherState.optionCount >= launcherState.optionCapacity) {
        const std::int32_t capacity =
            launcherState.options == nullptr || launcherState.optionCapacity < 1
                ? kInitialOptionCapacity
                : launcherState.optionCapacity;
        if (launcherState.options != nullptr && capacity > kInt32Max / 2)
            EndOutOfMemory();
        const std::int32_t grown = launcherState.options == nullptr ? capacity : capacity * 2;
        auto* records = static_cast<JavaVMOption*>(
            CheckedMalloc(static_cast<std::size_t>(grown) * sizeof(JavaVMOption)));
        if (launcherState.options != nullptr) {
            std::memcpy(records, launcherState.options,
                        static_cast<std::size_t>(launcherState.optionCount) * sizeof(JavaVMOption));
            std::free(launcherState.options);
        }
        launcherState.options = records;
        launcherState.optionCapacity = grown;
    }
    JavaVMOption& record = launcherState.options[launcherState.optionCount++];
    // The VM reads the texts until it has been created; they are never changed meanwhile.
    record.optionString = const_cast<char*>(text);
    record.extraInfo = extraInfo;
}

void AddOptions(int count, char** texts) {
    for (int i = 0; i < count; ++i)
        AddOption(texts[i], nullptr);
}

void AddClassPath(const char* entry) {
    if (launcherState.classPath == nullptr)
        CreateClassPathBuffer();
    const std::size_t entryLength = std::strlen(entry);
    const std::size_t textLength = std::strlen(launcherState.classPath);
    if (entryLength > static_cast<std::size_t>(kInt32Max) - 2 ||
        textLength > static_cast<std::size_t>(kInt32Max))
        EndOutOfMemory();
    const std::int32_t needed = static_cast<std::int32_t>(entryLength) + 2;
    const std::int32_t current = static_cast<std::int32_t>(textLength);
    Trace("AddClassPath %d %d\n", needed, current);

    // Greater-or-equal: an addition that would exactly fill the buffer grows it as well. Growing
    // goes through CheckedMalloc, so a buffer that cannot be grown ends the process ("malloc: ..."
    // and status 1) instead of dropping the entry or writing past the old block.
    if (static_cast<std::int64_t>(current) + needed >= launcherState.classPathCapacity) {
        const std::int64_t grown = static_cast<std::int64_t>(launcherState.classPathCapacity) +
                                   (needed > kClassPathGrowthStep ? needed : kClassPathGrowthStep);
        if (grown > kInt32Max)
            EndOutOfMemory();
        char* buffer = static_cast<char*>(CheckedMalloc(static_cast<std::size_t>(grown)));
        std::memset(buffer, 0, static_cast<std::size_t>(grown));
        std::memcpy(buffer, launcherState.classPath, textLength);
        std::free(launcherState.classPath);
        launcherState.classPath = buffer;
        launcherState.classPathCapacity = static_cast<std::int32_t>(grown);
        Trace("Reallocating classpath %d\n", launcherState.classPathCapacity);
    }
    char* end = launcherState.classPath + textLength;
    *end++ = kPlatformPaths.pathListSeparator;
    std::memcpy(end, entry, entryLength + 1);
}

void AddClassPathOption() {
    const char* classPath = launcherState.classPath ? launcherState.classPath : "";
    const std::string option = ClassPathOptionText(classPath, kPlatformPaths.pathListSeparator);
    // Room for the class path text plus 40 bytes; dropping empty elements only shortens it.
    const std::size_t room = std::strlen(classPath) + 40;
    char* text = static_cast<char*>(CheckedMalloc(room));
    std::snprintf(text, room, "%s", option.c_str());
    AddOption(text, nullptr);
}
