// The report when no runtime was found: the launcher's own line, the places searched and, when
// the vendor packed them, their words and the address where a runtime can be had.
#pragma once

#include "runtime/java_search_options.h"
#include "runtime/search_log.h"

#include <string>
#include <string_view>

// Only an https address is offered to the user: no other scheme, no blank or control character.
bool IsHttpsAddress(std::string_view address);

// The report's text; requiredVersion may be null. downloadUrl is left out unless it is https.
std::string NoRuntimeMessageText(const char* requiredVersion, const std::string& searchedLine,
                                 const JavaSearchOptions& options);

// Reports it: on standard error in the console build; in a box in the windowed build, which
// asks whether to open the download address when there is one.
void ReportNoRuntime(const char* requiredVersion, const JavaSearchOptions& options,
                     const SearchLog& searched);
