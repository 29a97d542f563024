#include "args/option_list.h"

#include "args/class_path_wildcards.h"
#include "args/text_formats.h"
#include "core/checked_alloc.h"
#include "core/diagnostics.h"
#include "core/path_conventions.h"
#include "platform/paths.h"
#include "platform/file_bytes.h"

#include <cstring>
#include <utility>
#include <limits>

namespace {

constexpr int kInitialOptionCapacity = 4;
constexpr std::int32_t kClassPathGrowthStep = kInitialClassPathCapacity;
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::optional<std::vector<std::string>> FolderFiles(const std::string& folder) {
    auto entries = platform::ListFolder(folder.c_str());
    if (!entries)
        return std::nullopt;
    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : *entries)
        if (!entry.isFolder)
            names.push_back(entry.name);
    return names;
}

} // namespace

void OptionList::AddOption(const char* text, void* extraInfo) {
    Trace("Add Option  %s\n", text);
    if (Count() >= capacity_) {
        // The VM takes the count as a 32-bit number: more is reported like memory running out.
        if (capacity_ > kInt32Max / 2)
            EndOutOfMemory();
        capacity_ = capacity_ == 0 ? kInitialOptionCapacity : capacity_ * 2;
        options_.reserve(static_cast<std::size_t>(capacity_));
    }
    options_.push_back(JavaVMOption{const_cast<char*>(text), extraInfo});
}

void OptionList::AddOwnedOption(std::string text) {
    ownedTexts_.push_back(std::move(text));
    AddOption(ownedTexts_.back().c_str(), nullptr);
}

void OptionList::AddOptions(int count, char** texts) {
    for (int i = 0; i < count; ++i)
        AddOption(texts[i], nullptr);
}

void OptionList::AddClassPath(const char* entry) {
    const std::size_t entryLength = std::strlen(entry);
    const std::size_t textLength = classPath_.size();
    if (entryLength > static_cast<std::size_t>(kInt32Max) - 2 ||
        textLength > static_cast<std::size_t>(kInt32Max))
        EndOutOfMemory();
    const std::int32_t needed = static_cast<std::int32_t>(entryLength) + 2;
    const std::int32_t current = static_cast<std::int32_t>(textLength);
    Trace("AddClassPath %d %d\n", needed, current);

    // Greater-or-equal: an addition that would exactly fill the room grows it as well. Room that
    // cannot be had ends the process ("malloc: ..." and status 1) instead of dropping the entry.
    if (static_cast<std::int64_t>(current) + needed >= classPathCapacity_) {
        const std::int64_t grown = static_cast<std::int64_t>(classPathCapacity_) +
                                   (needed > kClassPathGrowthStep ? needed : kClassPathGrowthStep);
        if (grown > kInt32Max)
            EndOutOfMemory();
        classPathCapacity_ = static_cast<std::int32_t>(grown);
        Trace("Reallocating classpath %d\n", classPathCapacity_);
    }
    classPath_ += kPlatformPaths.pathListSeparator;
    classPath_.append(entry, entryLength);
}

Status OptionList::AddClassPathOption() {
    const WildcardExpansion expansion =
        ExpandClassPathWildcards(classPath_, kPlatformPaths, FolderFiles);
    for (const std::string& leftOut : expansion.leftOut)
        Trace("Class path entry left out: %s\n", leftOut.c_str());
    std::string text =
        ClassPathOptionText(expansion.classPath.c_str(), kPlatformPaths.pathListSeparator);
    const bool namesSomething = text != ClassPathOptionText("", kPlatformPaths.pathListSeparator);
    // The VM takes an empty class path for the working folder, which another user may fill:
    // the null device instead names nothing it can read.
    if (!namesSomething)
        text += platform::kNullDeviceName;
    ownedTexts_.push_back(std::move(text));
    AddOption(ownedTexts_.back().c_str(), nullptr);
    if (!namesSomething)
        return NoteLine(ReportChannel::kErrorLine,
                        "Error: the class path names nothing to run; the VM would look for "
                        "classes in the working folder.\n");
    return {};
}
