// The places the runtime search looked at and what it found wrong there, for the message that
// tells a user why no runtime was found. One search owns one log.
#pragma once

#include <string>
#include <vector>

// What kind of place a note is about, so that a report can sum the notes up in a user's words.
enum class SearchedPlaceKind { kBesideApplication, kRegistry, kJavaHome, kPath, kSystemRuntimes };

struct SearchedPlace {
    SearchedPlaceKind kind;
    // The place ("C:\App\jre\bin\java.dll", a registry key, JAVA_HOME) and why it gave no
    // runtime ("missing", "Java 11, outside 17..21"); both empty for an area note.
    std::string place;
    std::string outcome;
    // An area note: the words for a whole area searched ("PATH", "JAVA_HOME (not set)").
    std::string areaWords;
    // A runtime found there but passed over, in a user's words ("Java 11 (too old)"); empty
    // where no runtime was found.
    std::string refusedRuntimeWords;
};

class SearchLog {
  public:
    // Records one place and why it gave no runtime.
    void Note(SearchedPlaceKind kind, const std::string& place, const std::string& outcome);
    // Records a runtime found at place but passed over, and the short words for it.
    void NoteRefusedRuntime(SearchedPlaceKind kind, const std::string& place,
                            const std::string& outcome, const std::string& runtimeWords);
    // Records that an area was searched; an area is named once however often it is noted.
    void NoteArea(SearchedPlaceKind kind, const std::string& words);

    [[nodiscard]] const std::vector<SearchedPlace>& Places() const { return places_; }

    // "Searched: <place> (<outcome>); ...\n", or an empty text when nothing was noted.
    [[nodiscard]] std::string Line() const;

    void Forget() { places_.clear(); }

  private:
    std::vector<SearchedPlace> places_;
};
