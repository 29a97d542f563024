// The places the runtime search looked at and what it found wrong there, for the message that
// tells a user why no runtime was found. One search owns one log.
#pragma once

#include <string>
#include <vector>

class SearchLog {
  public:
    // Records one place ("C:\App\jre\bin\java.dll", a registry key, JAVA_HOME) and why it gave
    // no runtime ("missing", "Java 11, outside 17..21").
    void Note(const std::string& place, const std::string& outcome);

    // "Searched: <place> (<outcome>); ...\n", or an empty text when nothing was noted.
    [[nodiscard]] std::string Line() const;

    void Forget() { places_.clear(); }

  private:
    std::vector<std::string> places_;
};
