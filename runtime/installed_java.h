// The runtimes installed on the machine the usual ways: by the installers of today's Java
// distributions (their registry keys, both registry views), JAVA_HOME, the java command on PATH
// and the system's runtime folders.
#pragma once

#include "runtime/java_search_options.h"
#include "runtime/search_log.h"

#include <optional>
#include <string>
#include <vector>

struct RuntimeCandidate {
    std::string home;
    std::string place; // where the search found it, for trace lines and the no-runtime message
    SearchedPlaceKind kind = SearchedPlaceKind::kSystemRuntimes;
};

// Every runtime home these places name, in search order; a home named twice is kept once. A
// place that names none is noted in searched.
std::vector<RuntimeCandidate> InstalledRuntimeCandidates(SearchLog& searched);

// Checks each candidate, notes and traces each one passed over; the home of the one taken, none
// when none may be taken.
std::optional<std::string> FindInstalledJava(const JavaSearchOptions& options, SearchLog& searched);
