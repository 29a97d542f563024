/*
 * Collects the notes of one search in the order they were made and joins them into a single line.
 * Place notes and area notes share one list and are told apart by areaWords, which is empty for a
 * place.
 */
#include "runtime/search_log.h"

#include <algorithm>

void SearchLog::Note(SearchedPlaceKind kind, const std::string& place, const std::string& outcome) {
    places_.push_back({kind, place, outcome, {}, {}});
}

void SearchLog::NoteRefusedRuntime(SearchedPlaceKind kind, const std::string& place,
                                   const std::string& outcome, const std::string& runtimeWords) {
    places_.push_back({kind, place, outcome, {}, runtimeWords});
}

void SearchLog::NoteArea(SearchedPlaceKind kind, const std::string& words) {
    const bool known = std::any_of(places_.begin(), places_.end(), [&](const SearchedPlace& note) {
        // Kind and words must both match, so the same words under another kind are kept as a
        // separate note.
        return note.kind == kind && note.areaWords == words;
    });
    if (!known)
        places_.push_back({kind, {}, {}, words, {}});
}

std::string SearchLog::Line() const {
    std::string line;
    for (const SearchedPlace& note : places_)
        if (note.areaWords.empty())
            line += (line.empty() ? "Searched: " : "; ") + note.place + " (" + note.outcome + ")";
    return line.empty() ? line : line + "\n";
}
