// Java feature versions: read from a runtime's release file and checked against the range an
// application asks for.
#pragma once

// Reading the version from the text is the release file reader's (runtime_release.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Feature versions from minimum to maximum, both included ("17..21"); "17" alone has no upper end.
// The range is the launch setting's (formats/launch_settings.h).
#include "formats/launch_settings.h"

inline bool VersionRangeContains(const JavaVersionRange& range, int feature) {
    return feature >= range.minimum && (!range.maximum || feature <= *range.maximum);
}

// "MIN" or "MIN..MAX" with decimal feature versions from 1 on; nothing for any other text or a
// maximum below the minimum.
std::optional<JavaVersionRange> ParseJavaVersionRange(std::string_view text);

// The range as it is written: "17", "17..21".
std::string JavaVersionRangeText(const JavaVersionRange& range);

// The numbers of a JAVA_VERSION text for ordering runtimes, the feature version first:
// "17.0.15+6" gives 17 0 15, "1.8.0_392" gives 8 0 392. Empty when it has no feature version.
std::vector<int> VersionNumbersOf(std::string_view javaVersion);
