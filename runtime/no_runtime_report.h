// The report when no runtime was found: the launcher's own line, the places searched and, when
// the vendor packed them, their words and the address where a runtime can be had.
#pragma once

#include "core/result.h"

#include "runtime/java_search_options.h"
#include "runtime/search_log.h"

#include <string>
#include <string_view>
#include <vector>

// Only an https address is offered to the user: no other scheme, no blank or control character.
bool IsHttpsAddress(std::string_view address);

// The report's text; requiredVersion may be null. downloadUrl is left out unless it is https.
std::string NoRuntimeMessageText(const char* requiredVersion, const std::string& searchedLine,
                                 const JavaSearchOptions& options);

// "Java 17 or later", "Java 17 to 21", "Java 17"; "Java" without a range.
std::string JavaRangeWords(const std::optional<JavaVersionRange>& range);

// What a launcher with launch settings tells its user: the vendor's text (or a sentence naming
// the Java it needs), the download address, and one line that sums up the search. details
// lists every place searched, one a line, for the trace and the console's standard error.
struct EndUserNoRuntimeReport {
    std::string message;
    std::string details;
};

// appName names the application; bitness is "64-bit" or "32-bit". Registry notes are left out
// where the machine has no registry.
EndUserNoRuntimeReport EndUserNoRuntimeText(const std::string& appName, const char* bitness,
                                            const JavaSearchOptions& options,
                                            const std::vector<SearchedPlace>& places,
                                            bool registryExists);

// The report (kNoJavaRuntime): on standard error in the console build; in a box in the windowed
// build, which asks whether to open the download address when there is one.
Report NoRuntimeReport(const char* requiredVersion, const JavaSearchOptions& options,
                       const SearchLog& searched);
