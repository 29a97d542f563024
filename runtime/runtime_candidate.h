// Whether a runtime home found by the search may be taken: its java library, its bitness and
// the feature version its release file names.
#pragma once

#include "runtime/java_version.h"

#include <optional>
#include <string>
#include <vector>

struct CandidateCheck {
    std::string refusal; // empty when the runtime may be taken
    // A refused runtime in a user's words ("Java 11 (too old)", "Java 21 (32-bit)"); empty when
    // the home holds no runtime at all.
    std::string userWords;
    std::optional<int> feature; // from the release file, when it names one
    std::vector<int> version;   // its numbers, for telling the newest (empty: none)
};

// The release file's feature version and, when a range is given, whether it lies inside.
CandidateCheck CheckRuntimeVersion(const std::string& home,
                                   const std::optional<JavaVersionRange>& range);

// For runtimes found only by looking around the machine: the home must hold the java library,
// of this launcher's bitness, and then pass the version check.
CandidateCheck CheckInstalledRuntime(const std::string& home,
                                     const std::optional<JavaVersionRange>& range);

// Index of the runtime to take among candidates in search order, given the version numbers of
// each accepted one (nothing for a refused one): with a range the newest wins, the first of them
// on a tie; without one the first accepted.
std::optional<std::size_t>
ChooseRuntime(const std::vector<std::optional<std::vector<int>>>& accepted, bool newestWins);
