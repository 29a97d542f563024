#include "runtime/jvm_config_lines.h"

#include <cstdio>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t FindBlank(std::string_view text, std::size_t from) {
    while (from < text.size() && !IsBlank(text[from]))
        ++from;
    return from;
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
    while (from < text.size() && IsBlank(text[from]))
        ++from;
    return from;
}

std::string Format(const char* format, int number) {
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

constexpr const char* kMissingTypeWarning = "Warning: missing VM type on line %d of Config File\n";

} // namespace

JvmConfigLine HandleJvmConfigLine(std::string_view piece, int lineNumber, int storedCount) {
    JvmConfigLine line;
    if (!piece.empty() && piece.front() == '#')
        return line;
    if (piece.empty() || piece.front() != '-')
        line.warnings.push_back(
            Format("Warning: no leading - on line %d of Config File\n", lineNumber));
    if (storedCount >= kKnownVmSlots) {
        line.warnings.push_back(
            Format("Warning: can't read more than %d entries from config file\n", kKnownVmSlots));
        line.action = JvmConfigLine::Action::kStop;
        return line;
    }

    line.traced = true;
    const std::size_t nameEnd = FindBlank(piece, 0);
    line.tracedName = std::string(piece.substr(0, nameEnd));
    if (nameEnd == piece.size()) {
        line.warnings.push_back(Format(kMissingTypeWarning, lineNumber));
        line.action = JvmConfigLine::Action::kStore;
        line.entry = line.tracedName;
        return line;
    }
    const std::size_t kindStart = SkipBlanks(piece, nameEnd);
    if (kindStart == piece.size()) {
        line.warnings.push_back(Format(kMissingTypeWarning, lineNumber));
        line.action = JvmConfigLine::Action::kDrop;
        return line;
    }

    const std::string_view kind = piece.substr(kindStart);
    line.action = JvmConfigLine::Action::kStore;
    line.entry = line.tracedName;
    if (kind.starts_with("KNOWN") || kind.starts_with("WARN") || kind.starts_with("ERROR") ||
        kind.starts_with("IGNORE"))
        return line;
    if (kind.starts_with("ALIASED_TO")) {
        const std::size_t targetStart = SkipBlanks(piece, FindBlank(piece, kindStart));
        if (targetStart == piece.size()) {
            line.warnings.push_back(
                Format("Warning: missing VM alias on line %d of Config File\n", lineNumber));
            line.action = JvmConfigLine::Action::kDrop;
            line.entry.clear();
            return line;
        }
        line.entry =
            std::string(piece.substr(targetStart, FindBlank(piece, targetStart) - targetStart));
        return line;
    }
    std::string unknown = "Warning: unknown VM type on line " + std::to_string(lineNumber) + " (" +
                          std::string(kind) + ") of Config File\n";
    line.warnings.push_back(std::move(unknown));
    return line;
}

bool JvmConfigPieceReader::Next(std::string& piece) {
    piece.clear();
    int c = NextCharacter();
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        if (piece.size() == static_cast<std::size_t>(kJvmConfigPieceLength)) {
            // The piece is full; a line end (with its carriage return) right here belongs to it.
            if (c == '\r') {
                int next = NextCharacter();
                if (next == '\n')
                    return true;
                pending_ = next;
                carriageReturnPending_ = true;
                return true;
            }
            pending_ = c;
            return true;
        }
        piece += static_cast<char>(c);
        c = NextCharacter();
    }
    if (!piece.empty() && piece.back() == '\r')
        piece.pop_back();
    return true;
}

int JvmConfigPieceReader::NextCharacter() {
    if (carriageReturnPending_) {
        carriageReturnPending_ = false;
        return '\r';
    }
    if (pending_ != kNothingPending) {
        int c = pending_;
        pending_ = kNothingPending;
        return c;
    }
    return std::fgetc(stream_);
}
