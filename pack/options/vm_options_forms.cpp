#include "pack/options/vm_options_forms.h"

#include "pack/launcher_format.h"

#include <algorithm>
#include <string_view>

namespace {

// The VM takes these only with their value after "=".
constexpr std::string_view kTwoWordOptions[] = {
    "--add-opens",    "--add-exports",   "--add-reads",
    "--add-modules",  "--module-path",   "--upgrade-module-path",
    "--patch-module", "--limit-modules", "--enable-native-access"};

// Launcher switches whose next token is their value, whatever it looks like.
constexpr std::string_view kLauncherValueSwitches[] = {"-cp", "-classpath", "-jre", "-jreversion"};

struct RefusedOption {
    std::string_view word;
    bool prefix; // refused when a token starts with it, else only when it is the whole token
    const char* why;
};

constexpr const char* kLaunchMode =
    "the java command acts on it; the launcher always runs MAIN-CLASS from its class path";
constexpr const char* kJavaCommandOnly = "only the java command knows it; the VM refuses it";

constexpr RefusedOption kRefused[] = {
    {"-jar", false, kLaunchMode},
    {"-m", false, kLaunchMode},
    {"--module", false, kLaunchMode},
    {"--module=", true, kLaunchMode},
    {"--source", false, "source-file mode belongs to the java command"},
    {"--source=", true, "source-file mode belongs to the java command"},
    {"-splash:", true, "the java command shows the splash screen, not the VM"},
    {"@", true, "argument files are read by the java command, not by the VM"},
    {"--dry-run", false, kJavaCommandOnly},
    {"--list-modules", false, kJavaCommandOnly},
    {"--describe-module", false, kJavaCommandOnly},
    {"--validate-modules", false, kJavaCommandOnly},
    {"-version", false, kJavaCommandOnly},
    {"--version", false, kJavaCommandOnly},
    {"-showversion", false, kJavaCommandOnly},
    {"--show-version", false, kJavaCommandOnly},
    {"-help", false, kJavaCommandOnly},
    {"--help", false, kJavaCommandOnly},
    {"--help-extra", false, kJavaCommandOnly},
    {"-?", false, kJavaCommandOnly},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

// The token as the launcher hands it on: every %XX decoded.
std::string Decoded(std::string_view token) {
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '%' && i + 2 < token.size() && HexDigit(token[i + 1]) >= 0 &&
            HexDigit(token[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(token[i + 1]) * 16 + HexDigit(token[i + 2])));
            i += 2;
        } else {
            out.push_back(token[i]);
        }
    }
    return out;
}

struct Token {
    std::size_t start;
    std::size_t end;
};

// Tokens are separated by runs of spaces; tabs and line breaks belong to tokens.
std::vector<Token> Tokens(const std::string& text) {
    std::vector<Token> tokens;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        tokens.push_back({at, end});
        at = end;
    }
    return tokens;
}

template <typename List> bool Holds(const List& list, std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

} // namespace

VmOptionsText ToEmbeddedForm(const std::string& text) {
    VmOptionsText result;
    const std::vector<Token> tokens = Tokens(text);
    std::size_t copied = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view written(text.data() + tokens[i].start,
                                       tokens[i].end - tokens[i].start);
        const std::string word = Decoded(written);
        if (Holds(kLauncherValueSwitches, word)) {
            ++i;
            continue;
        }
        for (const RefusedOption& refused : kRefused)
            if (refused.prefix ? word.starts_with(refused.word) : word == refused.word)
                throw PackError("VM-OPTIONS: '" + std::string(written) + "' cannot work in an " +
                                "embedded VM: " + refused.why);
        if (!Holds(kTwoWordOptions, word))
            continue;
        if (i + 1 == tokens.size())
            throw PackError("VM-OPTIONS: " + word + " needs its value");
        const Token& value = tokens[i + 1];
        result.text.append(text, copied, tokens[i].end - copied);
        result.text.push_back('=');
        copied = value.start;
        const std::string valueText = text.substr(value.start, value.end - value.start);
        // Appended one by one: GCC 12 warns falsely about the operator+ chain it inlines here.
        std::string rewrite = "'";
        rewrite.append(written).append(" ").append(valueText).append("' -> '");
        rewrite.append(written).append("=").append(valueText).append("'");
        result.rewrites.push_back(std::move(rewrite));
        ++i;
    }
    result.text.append(text, copied, std::string::npos);
    return result;
}
