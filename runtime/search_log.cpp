#include "runtime/search_log.h"

void SearchLog::Note(const std::string& place, const std::string& outcome) {
    places_.push_back(place + " (" + outcome + ")");
}

std::string SearchLog::Line() const {
    std::string line;
    for (const std::string& place : places_)
        line += (line.empty() ? "Searched: " : "; ") + place;
    return line.empty() ? line : line + "\n";
}
