#include "args/text_formats.h"

#include "core/checked_alloc.h"
#include "core/diagnostics.h"
#include "core/text_copy.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Only ASCII digits and letters count; a byte above 127 is never a digit.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' ? c - 55 : c - 48;
}

// The folder goes into a text that is split at the delimiter and whose tokens are %XX-decoded
// afterwards: a "%" of the folder is written as "%25" so that a folder such as "Save%20Files"
// reaches the VM as it is named, and a delimiter byte as "%01" so that a folder name holding
// one cannot end its token and start VM options of its own.
std::string EscapeForTokens(const char* directory) {
    std::string escaped;
    for (const char* c = directory; *c; ++c) {
        if (*c == '%')
            escaped += "%25";
        else if (*c == kOptionDelimiter)
            escaped += "%01";
        else
            escaped += *c;
    }
    return escaped;
}

} // namespace

char* UnescapeToken(const char* token) {
    const std::size_t length = std::strlen(token);
    char* decoded = static_cast<char*>(CheckedMalloc(length + 1));
    std::size_t out = 0;
    for (std::size_t in = 0; in < length;) {
        // The terminator is no digit, so a "%" near the end never reads past it.
        if (token[in] == '%' && IsHexDigit(token[in + 1]) && IsHexDigit(token[in + 2])) {
            decoded[out++] =
                static_cast<char>(HexValue(token[in + 1]) * 16 + HexValue(token[in + 2]));
            in += 3;
        } else {
            decoded[out++] = token[in++];
        }
    }
    decoded[out] = '\0';
    return decoded;
}

char* ReplaceAll(const char* text, const char* pattern, const char* replacement) {
    if (text == nullptr)
        return nullptr;
    if (pattern == nullptr || *pattern == '\0' || replacement == nullptr ||
        std::strcmp(pattern, replacement) == 0)
        return CopyText(text);
    const std::size_t patternLength = std::strlen(pattern);
    std::string result;
    const char* rest = text;
    while (const char* found = std::strstr(rest, pattern)) {
        result.append(rest, found);
        result += replacement;
        rest = found + patternLength;
    }
    result += rest;
    return CopyText(result);
}

Result<std::string> PrepareVmOptionsText(const void* data, std::size_t size,
                                         const char* executableDirectory) {
    if (size >= kVmOptionsSizeLimit)
        return NoteLine(ReportChannel::kErrorLine, "VM-Options too long (%d)\n",
                        static_cast<int>(size));
    // No text, and nothing to say about it.
    if (data == nullptr)
        return Report{.endsLaunch = false, .channel = ReportChannel::kErrorLine};
    // The resource need not end with a NUL; the text ends at its first one.
    const char* bytes = static_cast<const char*>(data);
    const void* nul = std::memchr(bytes, '\0', size);
    return PrepareVmOptionsUtf8(
        std::string(bytes, nul ? static_cast<const char*>(nul) - bytes : size),
        executableDirectory);
}

namespace {

std::string OwnedText(char* text) {
    std::string owned(text);
    std::free(text);
    return owned;
}

} // namespace

Result<std::string> PrepareVmOptionsUtf8(const std::string& text, const char* executableDirectory) {
    char* copy = CopyText(text);
    if (executableDirectory == nullptr && std::strchr(copy, '#') != nullptr) {
        std::free(copy);
        return NoteLine(ReportChannel::kErrorLine,
                        "VM-Options not used: the executable's folder is unknown\n");
    }
    // Spaces first, then "#": a space inside the folder must not split its token.
    const char delimiter[] = {kOptionDelimiter, '\0'};
    char* delimited = ReplaceAll(copy, " ", delimiter);
    std::free(copy);
    if (executableDirectory == nullptr)
        return OwnedText(delimited);
    char* prepared = ReplaceAll(delimited, "#", EscapeForTokens(executableDirectory).c_str());
    std::free(delimited);
    return OwnedText(prepared);
}

std::vector<std::string> SplitVmOptionsText(const char* text) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char* c = text; *c; ++c) {
        if (*c != kOptionDelimiter) {
            token += *c;
        } else if (!token.empty()) {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

bool ClassPathValueSplitsFolder(int count, char* const* tokens, const char* folder,
                                char pathListSeparator) {
    if (folder == nullptr || std::strchr(folder, pathListSeparator) == nullptr)
        return false;
    // The words after the value switches are their values, as the launcher reads them.
    for (int i = 0; i + 1 < count; ++i) {
        const std::string_view word = tokens[i];
        if (word == "-jre" || word == "-jreversion")
            ++i;
        else if ((word == "-cp" || word == "-classpath") &&
                 std::strstr(tokens[++i], folder) != nullptr)
            return true;
    }
    return false;
}

bool IsBlankElement(const std::string& element) {
    return element.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

ClassPathExpansion ExpandClassPathText(const void* data, std::size_t size,
                                       const char* executableDirectory, const char* runtimeHome,
                                       const PathConventions& conventions) {
    ClassPathExpansion expansion;
    if (data == nullptr)
        return expansion;
    // Up to the first NUL byte or the end of the resource.
    const char* bytes = static_cast<const char*>(data);
    const void* nul = std::memchr(bytes, '\0', size);
    const std::string text(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(conventions.pathListSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (IsBlankElement(entry))
            continue;
        // An expanded entry longer than the format's 259 characters is kept whole: the text grows
        // as needed, and cutting a path would name another file.
        if (entry[0] == '#' || entry[0] == '@') {
            const char* folder = entry[0] == '#' ? executableDirectory : runtimeHome;
            if (folder == nullptr && entry[0] == '#') {
                expansion.droppedEntries.push_back(entry);
                continue;
            }
            const std::string base = folder ? folder : "";
            if (base.find(conventions.pathListSeparator) != std::string::npos &&
                expansion.folderWithSeparator.empty())
                expansion.folderWithSeparator = base;
            expansion.text += entry[0] == '#' ? base : base + conventions.directorySeparator;
            expansion.text += entry.substr(1);
        } else {
            expansion.text += entry;
        }
        expansion.text += conventions.pathListSeparator;
    }
    return expansion;
}

std::string ClassPathOptionText(const char* classPath, char pathListSeparator) {
    std::string elements;
    std::string element;
    for (const char* c = classPath ? classPath : "";; ++c) {
        if (*c != pathListSeparator && *c != '\0') {
            element += *c;
            continue;
        }
        if (!IsBlankElement(element)) {
            if (!elements.empty())
                elements += pathListSeparator;
            elements += element;
        }
        element.clear();
        if (*c == '\0')
            break;
    }
    return "-Djava.class.path=" + elements;
}
