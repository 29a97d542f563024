// The texts of the runtime search that come from files a user or vendor writes: the VM options
// file, a release file's version, a version range, class path wildcards and library headers.
// The first byte picks the reader.
#include "args/class_path_wildcards.h"
#include "args/vm_options_file.h"
#include "runtime/java_version.h"
#include "runtime/library_bitness.h"
#include "runtime/runtime_release.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckOptionsFile(std::string_view text) {
    for (const std::string& option : ParseVmOptionsFile(text).options) {
        if (option.empty() || option.front() != '-' || option.size() > kVmOptionsFileLineLimit)
            std::abort();
        for (unsigned char c : option)
            if (c < 0x20 || c == 0x7f)
                std::abort();
    }
}

void CheckVersions(std::string_view text) {
    if (auto range = ParseJavaVersionRange(text)) {
        if (range->minimum < 1 || (range->maximum && *range->maximum < range->minimum))
            std::abort();
        // Written back, a range reads as itself.
        auto again = ParseJavaVersionRange(JavaVersionRangeText(*range));
        if (!again || again->minimum != range->minimum || again->maximum != range->maximum)
            std::abort();
    }
    const std::string version = JavaVersionFromReleaseText(text);
    const int feature = FeatureVersionOf(version);
    const std::vector<int> numbers = VersionNumbersOf(version);
    // Ordering numbers exist exactly for a version with a feature release, and begin with it.
    if ((feature != 0) == numbers.empty() || (feature != 0 && numbers.front() != feature))
        std::abort();
}

// The folder "/f/" holds the files named by the text's lines; every other folder is missing.
void CheckWildcards(std::string_view text) {
    const std::size_t split = text.find('\n');
    const std::string_view classPath = text.substr(0, split);
    std::vector<std::string> names;
    for (std::string_view rest = split == std::string_view::npos ? "" : text.substr(split + 1);
         !rest.empty();) {
        const std::size_t end = rest.find('\n');
        names.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    const FolderFileNames folders =
        [&](const std::string& folder) -> std::optional<std::vector<std::string>> {
        if (folder == "/f/")
            return names;
        return std::nullopt;
    };
    for (const PathConventions& conventions : {kPosixPaths, kWindowsPaths}) {
        const WildcardExpansion expansion =
            ExpandClassPathWildcards(classPath, conventions, folders);
        // Expanding only ever removes wildcards: expanding again changes nothing more, unless
        // a listed name itself ends in a wildcard.
        const WildcardExpansion again =
            ExpandClassPathWildcards(expansion.classPath, conventions, [](const std::string&) {
                return std::optional<std::vector<std::string>>();
            });
        if (again.leftOut.empty() && again.classPath != expansion.classPath)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        CheckOptionsFile(text);
        break;
    case 1:
        CheckVersions(text);
        break;
    case 2:
        CheckWildcards(text);
        break;
    default:
        BitnessOfElfHeader(text);
        BitnessOfPeHeader(text);
        PeHeaderOffset(text);
        break;
    }
    return 0;
}
