#include "runtime/no_runtime_report.h"

#include "core/build_variant.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "platform/registry.h"
#include "runtime/library_bitness.h"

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

// Runtimes named one by one in the summary; the others are counted.
constexpr std::size_t kRuntimesNamed = 4;

// "a", "a and b", "a, b and c".
std::string Enumeration(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

std::string FoundRuntimesWords(const std::vector<std::string>& refused) {
    if (refused.empty())
        return "found no Java runtime";
    std::string text = "found " + std::to_string(refused.size()) +
                       (refused.size() == 1 ? " Java runtime: " : " Java runtimes: ");
    for (std::size_t i = 0; i < refused.size() && i < kRuntimesNamed; ++i)
        text += (i == 0 ? "" : ", ") + refused[i];
    if (refused.size() > kRuntimesNamed)
        text += " and " + std::to_string(refused.size() - kRuntimesNamed) + " more";
    return text;
}

bool Shown(const SearchedPlace& place, bool registryExists) {
    return registryExists || place.kind != SearchedPlaceKind::kRegistry;
}

std::string SearchSummaryLine(const std::vector<SearchedPlace>& places, bool registryExists,
                              const std::string& lookedFor) {
    std::vector<std::string> areas;
    std::vector<std::string> refused;
    for (const SearchedPlace& place : places) {
        if (!Shown(place, registryExists))
            continue;
        if (!place.areaWords.empty())
            areas.push_back(place.areaWords);
        if (!place.refusedRuntimeWords.empty())
            refused.push_back(place.refusedRuntimeWords);
    }
    return "Searched" + (lookedFor.empty() ? "" : " for " + lookedFor) + ": " + Enumeration(areas) +
           "; " + FoundRuntimesWords(refused) + ".\n";
}

std::string SearchDetails(const std::vector<SearchedPlace>& places, bool registryExists) {
    std::string details;
    for (const SearchedPlace& place : places)
        if (place.areaWords.empty() && Shown(place, registryExists))
            details += "  " + place.place + " (" + place.outcome + ")\n";
    return details.empty() ? details : "Every place searched:\n" + details;
}

// Printed as it stands (the search's lines are never cut); the windowed build's box offers the
// download address when it is one to offer.
Report NoRuntimeReportOf(std::string text, const JavaSearchOptions& options) {
    return Report{.text = std::move(text),
                  .exitCode = ExitCode::kNoJavaRuntime,
                  .offeredAddress = OfferedAddress(options) ? options.downloadUrl : std::string()};
}

const char* LauncherBitnessText() {
    return BitnessText(kLauncherBitness);
}

// Launchers with launch settings: the short report in the console or the box, every place in
// the trace and, in the console build, after the report on standard error.
Report NoRuntimeReportToEndUser(const JavaSearchOptions& options, const SearchLog& searched) {
    const bool registryExists = platform::MachineRegistryExists();
    for (const SearchedPlace& place : searched.Places())
        if (place.areaWords.empty() && Shown(place, registryExists))
            Trace("Searched %s (%s)\n", place.place.c_str(), place.outcome.c_str());
    const EndUserNoRuntimeReport report = EndUserNoRuntimeText(
        GetExecutableBaseName(), LauncherBitnessText(), options, searched.Places(), registryExists);
    if (!IsWindowedBuild())
        return NoRuntimeReportOf(report.message + report.details, options);
    return NoRuntimeReportOf(report.message, options);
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

std::string JavaRangeWords(const std::optional<JavaVersionRange>& range) {
    if (!range)
        return "Java";
    const std::string minimum = "Java " + std::to_string(range->minimum);
    if (!range->maximum)
        return minimum + " or later";
    if (*range->maximum == range->minimum)
        return minimum;
    return minimum + " to " + std::to_string(*range->maximum);
}

EndUserNoRuntimeReport EndUserNoRuntimeText(const std::string& appName, const char* bitness,
                                            const JavaSearchOptions& options,
                                            const std::vector<SearchedPlace>& places,
                                            bool registryExists) {
    const std::string needed = JavaRangeWords(options.versionRange) + " (" + bitness + ")";
    EndUserNoRuntimeReport report;
    // The vendor's words may not name the Java needed: the summary does then.
    const bool vendorText = !options.noJavaMessage.empty();
    if (vendorText)
        report.message = AsLine(options.noJavaMessage);
    else
        report.message = appName + " needs " + needed + ", which was not found on this computer.\n";
    if (OfferedAddress(options))
        report.message += "Download: " + options.downloadUrl + "\n";
    report.message += SearchSummaryLine(places, registryExists, vendorText ? needed : "");
    report.details = SearchDetails(places, registryExists);
    return report;
}

Report NoRuntimeReport(const char* requiredVersion, const JavaSearchOptions& options,
                       const SearchLog& searched) {
    if (!options.downloadUrl.empty() && !OfferedAddress(options))
        Trace("Download address left out: only an https address is offered\n");
    if (AreReportsForEndUsers())
        return NoRuntimeReportToEndUser(options, searched);
    return NoRuntimeReportOf(NoRuntimeMessageText(requiredVersion, searched.Line(), options),
                             options);
}
