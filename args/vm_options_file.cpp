#include "args/vm_options_file.h"

#include "args/option_list.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/trusted_file.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/unicode_text.h"

#include <cstring>

namespace {

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

bool HoldsControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The length of the UTF-8 character at the start of text, 0 when none begins there (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8CharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// The line (from 1) of the first byte that does not begin a UTF-8 character, or 0.
int FirstLineNotUtf8(std::string_view text) {
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharacterLength(text.substr(i));
        if (length == 0)
            return line;
        if (text[i] == '\n')
            ++line;
        i += length;
    }
    return 0;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return platform::Utf16ToUtf8(units);
}

} // namespace

VmOptionsFileText DecodeVmOptionsFile(std::string_view bytes, bool ansiCodePage) {
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (littleEndian || bytes.starts_with("\xFE\xFF")) {
        if (bytes.size() % 2 != 0)
            return {{}, "it ends inside a UTF-16 character"};
        return {DecodeUtf16(bytes.substr(2), !littleEndian), {}};
    }
    const int badLine = FirstLineNotUtf8(bytes);
    if (badLine == 0)
        return {std::string(bytes), {}};
    if (ansiCodePage)
        return {platform::AnsiToUtf8(std::string(bytes)), {}};
    return {{}, "line " + std::to_string(badLine) + " is not UTF-8"};
}

VmOptionsFileContent ParseVmOptionsFile(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    VmOptionsFileContent content;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.size() > kVmOptionsFileLineLimit) {
            content.badLines.push_back(
                {lineNumber, "longer than " + std::to_string(kVmOptionsFileLineLimit) + " bytes"});
            continue;
        }
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (HoldsControlCharacter(line))
            content.badLines.push_back({lineNumber, "it holds a control character"});
        else if (line.front() != '-')
            content.badLines.push_back({lineNumber, "not a VM option: " + std::string(line)});
        else {
            content.options.emplace_back(line);
            content.optionLines.push_back(lineNumber);
        }
    }
    return content;
}

std::string VmOptionsFilePath(const std::string& executablePath) {
    if (executablePath.empty())
        return {};
    const PathParts parts = SplitPath(executablePath);
    return parts.drive + parts.directory + parts.fileName + ".vmoptions";
}

Result<std::string> AddVmOptionsFromFile(OptionList* options) {
    const std::string path = VmOptionsFilePath(ReadExecutablePath());
    if (path.empty() || !platform::PathHasFileStatus(path.c_str())) {
        Trace("No VM options file %s\n", path.c_str());
        return std::string();
    }
    std::string refusal;
    const auto bytes = ReadTrustedFile(path.c_str(), kVmOptionsFileSizeLimit, &refusal);
    // Something the user must mend, so it is said in a quiet launch too.
    if (!bytes)
        return Result<std::string>(
            std::string(),
            {NoteLine(ReportChannel::kErrorLine, "Warning: VM options file %s not used: %s\n",
                      path.c_str(), refusal.c_str())});
    const VmOptionsFileText text = DecodeVmOptionsFile(*bytes, platform::AnsiCodePage() != 0);
    if (!text.refusal.empty())
        return Result<std::string>(
            std::string(),
            {NoteLine(ReportChannel::kErrorLine, "Warning: VM options file %s not used: %s\n",
                      path.c_str(), text.refusal.c_str())});
    const VmOptionsFileContent content = ParseVmOptionsFile(text.text);
    ReportLines warnings;
    for (const BadVmOptionsLine& bad : content.badLines)
        warnings.push_back(NoteLine(ReportChannel::kErrorLine,
                                    "Warning: line %d of %s left out: %s\n", bad.lineNumber,
                                    path.c_str(), bad.reason.c_str()));
    std::string origins;
    for (std::size_t i = 0; i < content.options.size(); ++i) {
        const std::string& option = content.options[i];
        options->AddOwnedOption(option);
        origins += (origins.empty() ? path + ": line " : ", line ") +
                   std::to_string(content.optionLines[i]) + " " + option;
    }
    return Result<std::string>(std::move(origins), std::move(warnings));
}
