#include "runtime/runtime_release.h"

#include "platform/open_file.h"
#include "platform/paths.h"

#include <cstdio>

namespace {

constexpr std::string_view kVersionKey = "JAVA_VERSION=";
// A release file holds a few dozen short lines; anything far larger is not one.
constexpr std::size_t kMaxReleaseFileSize = 64 * 1024;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading number of text, or -1 when it does not start with a digit or the number is absurd.
int LeadingNumber(std::string_view text, std::size_t* length) {
    int value = 0;
    std::size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 100000)
            return -1;
    }
    *length = i;
    return i == 0 ? -1 : value;
}

} // namespace

std::string JavaVersionFromReleaseText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, kVersionKey.size()) != kVersionKey)
            continue;
        std::string_view value = line.substr(kVersionKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return {};
}

int FeatureVersionOf(std::string_view version) {
    std::size_t length = 0;
    int first = LeadingNumber(version, &length);
    if (first < 0)
        return 0;
    // Up to Java 8 the feature release was the second number of "1.x".
    if (first == 1 && length < version.size() && version[length] == '.') {
        std::size_t minorLength = 0;
        const int minor = LeadingNumber(version.substr(length + 1), &minorLength);
        return minor < 0 ? 0 : minor;
    }
    return first;
}

std::string ReadRuntimeVersion(const char* home) {
    const std::string path = std::string(home) + platform::kDirSeparatorText + "release";
    const platform::SystemResult<platform::OwnedStream> file =
        platform::OpenFileForReading(path.c_str(), "rb");
    if (!file)
        return {};
    std::string text(kMaxReleaseFileSize, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file->Get()));
    return JavaVersionFromReleaseText(text);
}
