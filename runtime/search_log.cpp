#include "runtime/search_log.h"

#include <algorithm>

namespace {

std::vector<SearchedPlace>& Notes() {
    static std::vector<SearchedPlace> notes;
    return notes;
}

} // namespace

void NoteSearchedPlace(SearchedPlaceKind kind, const std::string& place,
                       const std::string& outcome) {
    Notes().push_back({kind, place, outcome, {}, {}});
}

void NoteRefusedRuntime(SearchedPlaceKind kind, const std::string& place,
                        const std::string& outcome, const std::string& runtimeWords) {
    Notes().push_back({kind, place, outcome, {}, runtimeWords});
}

void NoteSearchArea(SearchedPlaceKind kind, const std::string& words) {
    const bool known = std::any_of(Notes().begin(), Notes().end(), [&](const SearchedPlace& note) {
        return note.kind == kind && note.areaWords == words;
    });
    if (!known)
        Notes().push_back({kind, {}, {}, words, {}});
}

std::vector<SearchedPlace> SearchedPlaces() {
    return Notes();
}

std::string SearchedPlacesLine() {
    std::string line;
    for (const SearchedPlace& note : Notes())
        if (note.areaWords.empty())
            line += (line.empty() ? "Searched: " : "; ") + note.place + " (" + note.outcome + ")";
    return line.empty() ? line : line + "\n";
}

void ForgetSearchedPlaces() {
    Notes().clear();
}
