#include "runtime/no_runtime_report.h"

#include "core/build_variant.h"
#include "core/diagnostics.h"
#include "platform/debug_output.h"

#include <cctype>

namespace {

std::string AsLine(std::string text) {
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

bool OfferedAddress(const JavaSearchOptions& options) {
    return !options.downloadUrl.empty() && IsHttpsAddress(options.downloadUrl);
}

} // namespace

bool IsHttpsAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    if (address.size() <= kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i])
            return false;
    const char host = address[kScheme.size()];
    if (host == '/' || host == '\\' || host == '@' || host == ':')
        return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f || c == '"')
            return false;
    return true;
}

std::string NoRuntimeMessageText(const char* requiredVersion, const std::string& searchedLine,
                                 const JavaSearchOptions& options) {
    std::string text = "Error: could not find Java 2 Runtime Environment (" +
                       std::string(requiredVersion ? requiredVersion : "(null)") + ").\n";
    text += searchedLine;
    if (!options.noJavaMessage.empty())
        text += AsLine(options.noJavaMessage);
    if (OfferedAddress(options))
        text += "Download: " + options.downloadUrl + "\n";
    return text;
}

void ReportNoRuntime(const char* requiredVersion, const JavaSearchOptions& options,
                     const SearchLog& searched) {
    const std::string text = NoRuntimeMessageText(requiredVersion, searched.Line(), options);
    if (!options.downloadUrl.empty() && !OfferedAddress(options))
        Trace("Download address left out: only an https address is offered\n");
    if (IsWindowedBuild() && OfferedAddress(options)) {
        const std::string question = text + "\nOpen " + options.downloadUrl + " now?";
        if (platform::AskWarningQuestion(question.c_str(), "Fatal Error"))
            platform::OpenWebAddress(options.downloadUrl.c_str());
        return;
    }
    ReportErrorText(text.c_str());
}
