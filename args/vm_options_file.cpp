#include "args/vm_options_file.h"

#include "args/option_list.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/trusted_file.h"
#include "platform/file_status.h"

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

} // namespace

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
        else
            content.options.emplace_back(line);
    }
    return content;
}

std::string VmOptionsFilePath(const std::string& executablePath) {
    if (executablePath.empty())
        return {};
    const PathParts parts = SplitPath(executablePath);
    return parts.drive + parts.directory + parts.fileName + ".vmoptions";
}

void AddVmOptionsFromFile(OptionList* options) {
    const std::string path = VmOptionsFilePath(ReadExecutablePath());
    if (path.empty() || !platform::PathHasFileStatus(path.c_str())) {
        Trace("No VM options file %s\n", path.c_str());
        return;
    }
    std::string refusal;
    const auto text = ReadTrustedFile(path.c_str(), kVmOptionsFileSizeLimit, &refusal);
    if (!text) {
        Trace("VM options file %s not used: %s\n", path.c_str(), refusal.c_str());
        return;
    }
    const VmOptionsFileContent content = ParseVmOptionsFile(*text);
    for (const BadVmOptionsLine& bad : content.badLines)
        PrintError("Warning: line %d of %s left out: %s\n", bad.lineNumber, path.c_str(),
                   bad.reason.c_str());
    for (const std::string& option : content.options)
        options->AddOwnedOption(option);
}
