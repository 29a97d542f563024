#include "platform/ansi_text.h"

namespace platform {

// The system hands programs bytes in the locale's encoding, the launcher passes them on as they
// are, and the VM decodes them with that encoding: nothing to convert.
std::uint32_t AnsiCodePage() {
    return 0;
}

bool Utf8ToAnsiExactly(const std::string& utf8, std::string* ansi) {
    *ansi = utf8;
    return true;
}

std::string Utf8ToAnsiOrQuestionMarks(const std::string& utf8) {
    return utf8;
}

std::string AnsiToUtf8(const std::string& ansi) {
    return ansi;
}

std::string ShortPathOf(const std::string&) {
    return {};
}

} // namespace platform
