// The line grammar of a runtime's jvm.cfg, apart from any file or output so that it can be
// checked line by line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// jvm.cfg names at most this many VMs; reading stops at the next entry.
inline constexpr int kKnownVmSlots = 10;

// One read yields at most this many characters of a line; a longer line is read in pieces.
inline constexpr int kJvmConfigPieceLength = 1043;

struct JvmConfigLine {
    enum class Action {
        kSkip,  // a comment: nothing written, nothing stored
        kStore, // entry holds the text to store
        kDrop,  // a malformed line: its warning is written, nothing stored
        kStop,  // the table is full: reading ends here
    };
    Action action = Action::kSkip;
    std::string entry;
    std::vector<std::string> warnings; // complete warning lines, in the order they are written
    bool traced = false;               // whether the debug trace line names this line
    std::string tracedName;            // the name word (the whole line when it has no blank)
};

// Handles one piece (line end already removed) with its line number, given how many entries
// are stored already.
JvmConfigLine HandleJvmConfigLine(std::string_view piece, int lineNumber, int storedCount);

// Reads a stream in pieces: at most kJvmConfigPieceLength characters of one line, without the
// line end (a line feed, with a carriage return directly before it). A line end right after a
// full piece belongs to that piece rather than making an empty line of its own.
class JvmConfigPieceReader {
  public:
    explicit JvmConfigPieceReader(std::FILE* stream) : stream_(stream) {}

    // False at the end of the stream.
    bool Next(std::string& piece);

  private:
    static constexpr int kNothingPending = -2; // EOF is -1
    int NextCharacter();

    std::FILE* stream_;
    int pending_ = kNothingPending;
    bool carriageReturnPending_ = false;
};
