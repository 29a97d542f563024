#include "bridge/vm_option_text.h"

#include "core/diagnostics.h"
#include "core/path_conventions.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"

#include <cstring>
#include <deque>

namespace {

constexpr const char* kClassPathPrefix = "-Djava.class.path=";
constexpr const char* kAgentPrefix = "-javaagent:";
constexpr const char* kJavaCommandPrefix = "-Dsun.java.command=";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A path in the code page: as it is, or by its short name.
bool ConvertPath(const std::string& path, const AnsiConversions& conversions, std::string* ansi) {
    if (conversions.exactly(path, ansi))
        return true;
    const std::string shortPath = conversions.shortPath(path);
    return !shortPath.empty() && conversions.exactly(shortPath, ansi);
}

VmOptionText Refuse(const std::string& what, bool isPath) {
    VmOptionText result;
    result.refused = what;
    result.refusedIsPath = isPath;
    return result;
}

VmOptionText Converted(std::string text) {
    VmOptionText result;
    result.converted = true;
    result.text = std::move(text);
    return result;
}

VmOptionText ConvertPathList(const std::string& prefix, const std::string& list, char separator,
                             const AnsiConversions& conversions) {
    std::string entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(separator, start);
        const std::string entry = list.substr(start, end == std::string::npos ? end : end - start);
        std::string ansi;
        if (ConvertPath(entry, conversions, &ansi)) {
            entries += (entries.empty() ? "" : std::string(1, separator)) + ansi;
        } else if (conversions.exists(entry.c_str())) {
            return Refuse(entry, true);
        } else {
            Trace("Class path entry %s left out: it does not exist\n", entry.c_str());
        }
        if (end == std::string::npos)
            return Converted(prefix + entries);
        start = end + 1;
    }
}

} // namespace

VmOptionText ConvertVmOptionText(const std::string& option, char pathListSeparator,
                                 const AnsiConversions& conversions) {
    std::string ansi;
    if (conversions.exactly(option, &ansi))
        return Converted(ansi);
    // Main gets its arguments whole in UTF-16; refusing their names here would end a launch
    // that works.
    if (StartsWith(option, kJavaCommandPrefix))
        return Converted(conversions.withQuestionMarks(option));
    if (StartsWith(option, kClassPathPrefix))
        return ConvertPathList(kClassPathPrefix, option.substr(std::strlen(kClassPathPrefix)),
                               pathListSeparator, conversions);
    std::size_t pathStart = std::string::npos;
    std::size_t pathEnd = std::string::npos;
    if (StartsWith(option, kAgentPrefix)) {
        pathStart = std::strlen(kAgentPrefix);
        pathEnd = option.find('=', pathStart); // the agent's own options follow a "="
    } else if (StartsWith(option, "-D") && option.find('=') != std::string::npos) {
        pathStart = option.find('=') + 1;
    }
    if (pathStart == std::string::npos)
        return Refuse(option, false);
    const std::string head = option.substr(0, pathStart);
    const std::string path =
        option.substr(pathStart, pathEnd == std::string::npos ? pathEnd : pathEnd - pathStart);
    const std::string tail = pathEnd == std::string::npos ? "" : option.substr(pathEnd);
    std::string headAnsi;
    std::string pathAnsi;
    std::string tailAnsi;
    if (!conversions.exactly(head, &headAnsi) || !conversions.exactly(tail, &tailAnsi))
        return Refuse(option, false);
    const std::string shortPath = conversions.shortPath(path);
    if (shortPath.empty())
        return StartsWith(option, kAgentPrefix) ? Refuse(path, true) : Refuse(option, false);
    if (!conversions.exactly(shortPath, &pathAnsi))
        return Refuse(path, true);
    return Converted(headAnsi + pathAnsi + tailAnsi);
}

Status ConvertOptionListForVm(JavaVMOption* options, int count,
                              std::deque<std::string>& convertedTexts) {
    static constexpr AnsiConversions kSystemConversions{
        &platform::Utf8ToAnsiExactly, &platform::ShortPathOf, &platform::PathHasFileStatus,
        &platform::Utf8ToAnsiOrQuestionMarks};
    for (int i = 0; i < count; ++i) {
        JavaVMOption& record = options[i];
        const VmOptionText result = ConvertVmOptionText(
            record.optionString, kPlatformPaths.pathListSeparator, kSystemConversions);
        if (!result.converted) {
            if (result.refusedIsPath)
                return ErrorReport(ExitCode::kLaunchFailed,
                                   "Error: the path %s cannot be handed to the Java VM: it has "
                                   "characters outside the ANSI code page %u and no short name.\n",
                                   result.refused.c_str(), platform::AnsiCodePage());
            return ErrorReport(ExitCode::kLaunchFailed,
                               "Error: the VM option %s cannot be handed to the Java VM: it has "
                               "characters outside the ANSI code page %u.\n",
                               result.refused.c_str(), platform::AnsiCodePage());
        }
        if (result.text == record.optionString)
            continue;
        // The VM reads the texts until it has been created; the caller keeps them that long.
        convertedTexts.push_back(result.text);
        record.optionString = convertedTexts.back().data();
    }
    return {};
}
