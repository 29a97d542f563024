// The one place where the launcher's UTF-8 texts meet the system's ANSI code page: on Windows the
// VM reads its option strings (and an older launcher its hand-off texts) in that code page, and
// resources packed before texts were marked as UTF-8 hold ANSI bytes. Elsewhere the system's
// texts are the launcher's own, and each conversion hands the text back unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The ANSI code page of this process (0 where the system has none).
std::uint32_t AnsiCodePage();

// Converts to the ANSI code page without best fit: false when a character has no exact form
// there (ansi is then unchanged), so that no text silently turns into another one.
bool Utf8ToAnsiExactly(const std::string& utf8, std::string* ansi);

// Converts to the ANSI code page without best fit; a character without an exact form becomes "?".
std::string Utf8ToAnsiOrQuestionMarks(const std::string& utf8);

// Reads ANSI bytes (a text of an unmarked resource) as UTF-8.
std::string AnsiToUtf8(const std::string& ansi);

// The short (8.3) form of an existing path, or an empty text when the volume gives none.
std::string ShortPathOf(const std::string& utf8Path);

} // namespace platform
