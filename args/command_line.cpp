#include "args/command_line.h"

#include "args/option_list.h"
#include "core/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Words that pass to the VM unchanged when they begin with one of these (case-sensitive).
constexpr const char* kKnownVmOptionPrefixes[] = {
    "-Xmixed",
    "-Xint",
    "-Xbootclasspath:",
    "-Xbootclasspath/a:",
    "-Xbootclasspath/p:",
    "-Xnoclassgc",
    "-Xincgc",
    "-Xloggc:",
    "-Xbatch",
    "-Xms",
    "-Xmx",
    "-Xss",
    "-Xprof",
    "-Xrunhprof",
    "-Xdebug",
    "-Xfuture",
    "-Xrs",
    "-Xcheck:jni",
    "-Xrunjdwp",
};

// Launcher spellings of VM switches and the option that the VM is given for each.
struct TranslatedSwitch {
    const char* word;
    const char* option;
};

constexpr TranslatedSwitch kTranslatedSwitches[] = {
    {"-verbose", "-verbose"},
    {"-verbosegc", "-verbose:gc"},
    {"-verbose:gc", "-verbose:gc"},
    {"-t", "-Xt"},
    {"-Xt", "-Xt"},
    {"-tm", "-Xtm"},
    {"-Xtm", "-Xtm"},
    {"-debug", "-Xdebug"},
    {"-Xdebug", "-Xdebug"},
    {"-noclassgc", "-Xnoclassgc"},
    {"-Xnoclassgc", "-Xnoclassgc"},
    {"-verify", "-Xverify:all"},
    {"-Xverify:all", "-Xverify:all"},
    {"-verifyremote", "-Xverify:remote"},
    {"-Xverify:remote", "-Xverify:remote"},
    {"-noverify", "-Xverify:none"},
    {"-Xverify:none", "-Xverify:none"},
};

bool Is(const char* word, const char* text) {
    return std::strcmp(word, text) == 0;
}

const char* TranslatedOption(const char* word) {
    for (const TranslatedSwitch& entry : kTranslatedSwitches)
        if (Is(word, entry.word))
            return entry.option;
    return nullptr;
}

} // namespace

bool IsKnownVmOption(const char* word) {
    for (const char* prefix : kKnownVmOptionPrefixes)
        if (std::strncmp(word, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

Status ParseArguments(int* count, char*** words, LaunchSwitches* switches, OptionList* options,
                      ParseFailure failure) {
    // A switch without its value: fatal for the command line, a line for the VM-OPTIONS tokens.
    const auto missingValue = [failure](const char* format, const char* word) {
        const bool ends = failure == ParseFailure::kEndsLaunch;
        Report report =
            NoteLine(ends ? ReportChannel::kFatalLine : ReportChannel::kErrorLine, format, word);
        report.endsLaunch = ends;
        return report;
    };
    ReportLines notices;
    const int total = *count;
    char** input = *words;
    // The leftovers point at the caller's texts; they replace the caller's list (in its own
    // array, which holds at least as many) only on success.
    std::vector<char*> leftovers;

    for (int i = 0; i < total; ++i) {
        char* word = input[i];
        Trace("Parsing arg %s\n", word);
        const bool hasValue = i + 1 < total;
        if (Is(word, "-classpath") || Is(word, "-cp")) {
            if (!hasValue) {
                return Status(missingValue("%s requires class path specification\n", word),
                              std::move(notices));
            }
            options->AddClassPath(input[++i]);
        } else if (Is(word, "-jreversion") || Is(word, "-jre")) {
            if (!hasValue) {
                return Status(missingValue("%s requires a version specification\n", word),
                              std::move(notices));
            }
            switches->requiredJreVersion = input[++i];
            Trace("JRE Version = %s\n", switches->requiredJreVersion->c_str());
        } else if (Is(word, "-publicJRE")) {
            switches->publicJreAllowed = true;
        } else if (Is(word, "-crypt")) {
            switches->agentMode = true;
        } else if (Is(word, "-dpi")) {
            switches->dpiAware = true;
        } else if (const char* option = TranslatedOption(word)) {
            options->AddOption(option, nullptr);
        } else if (std::strncmp(word, "-D", 2) == 0 || IsKnownVmOption(word)) {
            options->AddOption(word, nullptr);
        } else {
            notices.push_back(NoteLine(ReportChannel::kNotice,
                                       "Option not recognized, is it an argument?(%s)\n", word));
            leftovers.push_back(word);
        }
    }

    const int leftoverCount = static_cast<int>(leftovers.size());
    std::copy(leftovers.begin(), leftovers.end(), input);
    *count = leftoverCount;
    DebugTrace("Parse returned %d\n", leftoverCount);
    return Status(std::move(notices));
}
