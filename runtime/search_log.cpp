#include "runtime/search_log.h"

#include <vector>

namespace {

std::vector<std::string>& SearchedPlaces() {
    static std::vector<std::string> places;
    return places;
}

} // namespace

void NoteSearchedPlace(const std::string& place, const std::string& outcome) {
    SearchedPlaces().push_back(place + " (" + outcome + ")");
}

std::string SearchedPlacesLine() {
    std::string line;
    for (const std::string& place : SearchedPlaces())
        line += (line.empty() ? "Searched: " : "; ") + place;
    return line.empty() ? line : line + "\n";
}

void ForgetSearchedPlaces() {
    SearchedPlaces().clear();
}
