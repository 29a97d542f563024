/*
 * Decides whether a runtime home may be taken, and which of several accepted homes wins.
 * CheckInstalledRuntime tests for the java library and its bitness first, then hands over to
 * CheckRuntimeVersion, which reads the release file and applies the range. Both answer with a
 * CandidateCheck, where an empty refusal means accepted. The version numbers gathered there are
 * the kind ChooseRuntime compares.
 */
#include "runtime/runtime_candidate.h"

#include "platform/file_bytes.h"
#include "platform/file_status.h"
#include "runtime/jre_layout.h"
#include "platform/paths.h"
#include "runtime/library_bitness.h"
#include "runtime/runtime_release.h"

namespace {

CandidateCheck Refused(std::string reason, std::string userWords = {}) {
    CandidateCheck check;
    check.refusal = std::move(reason);
    check.userWords = std::move(userWords);
    return check;
}

std::string JavaWords(const std::optional<int>& feature) {
    return feature ? "Java " + std::to_string(*feature) : std::string("a Java runtime");
}

// Release files are a few hundred bytes; the version line comes early.
constexpr std::size_t kReleaseFileReadLimit = 64 * 1024;

} // namespace

CandidateCheck CheckRuntimeVersion(const std::string& home,
                                   const std::optional<JavaVersionRange>& range) {
    CandidateCheck check;
    const std::string releasePath = home + platform::kDirSeparatorText + kReleaseFileName;
    const auto release = platform::ReadFileBytes(releasePath.c_str(), 0, kReleaseFileReadLimit);
    const std::string javaVersion = release ? JavaVersionFromReleaseText(*release) : "";
    // FeatureVersionOf gives 0 when it finds no number; feature then stays empty, which the range
    // check below treats as an unknown version.
    if (const int feature = FeatureVersionOf(javaVersion); feature != 0)
        check.feature = feature;
    check.version = VersionNumbersOf(javaVersion);
    // Without a range a missing or unreadable release file is no refusal; feature and version are
    // merely left empty.
    if (!range)
        return check;
    if (!release)
        check.refusal = "no readable release file";
    else if (!check.feature)
        check.refusal = "no Java version in its release file";
    else if (!VersionRangeContains(*range, *check.feature))
        check.refusal =
            "Java " + std::to_string(*check.feature) + ", outside " + JavaVersionRangeText(*range);
    if (check.refusal.empty())
        return check;
    // A feature refused by the range is below its minimum or else too new: for 17 to 21, 11 gives
    // "Java 11 (too old)" and 22 "Java 22 (too new)".
    if (!check.feature)
        check.userWords = "one of unknown version";
    else
        check.userWords = JavaWords(check.feature) +
                          (*check.feature < range->minimum ? " (too old)" : " (too new)");
    return check;
}

CandidateCheck CheckInstalledRuntime(const std::string& home,
                                     const std::optional<JavaVersionRange>& range) {
    const std::string javaLibrary = home + kJavaLibraryInHome;
    if (!platform::PathHasFileStatus(javaLibrary.c_str()))
        return Refused(std::string("no ") + (kJavaLibraryInHome + 1));
    const LibraryBitness bitness = ReadLibraryBitness(javaLibrary.c_str());
    // A library whose bitness can't be read is not refused here; it goes on to the version check.
    // On a mismatch the release file is read without a range, just to name the feature in the
    // user's words.
    if (bitness != LibraryBitness::Unknown && bitness != kLauncherBitness)
        return Refused(std::string("a ") + BitnessText(bitness) + " runtime; this launcher is " +
                           BitnessText(kLauncherBitness) + ": " + OtherBitnessAdvice(bitness),
                       JavaWords(CheckRuntimeVersion(home, std::nullopt).feature) + " (" +
                           BitnessText(bitness) + ")");
    return CheckRuntimeVersion(home, range);
}

std::optional<std::size_t>
ChooseRuntime(const std::vector<std::optional<std::vector<int>>>& accepted, bool newestWins) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < accepted.size(); ++i) {
        if (!accepted[i])
            continue;
        if (!newestWins)
            return i;
        // Vectors compare number by number, so 17.0.15 beats 17.0.9, which a text comparison would
        // get wrong. The strict comparison keeps the earlier candidate on a tie.
        if (!chosen || *accepted[i] > *accepted[*chosen])
            chosen = i;
    }
    return chosen;
}
