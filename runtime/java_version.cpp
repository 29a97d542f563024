#include "runtime/java_version.h"

#include "runtime/runtime_release.h"

#include <charconv>

namespace {

// Feature versions stay far below this; a longer number is not a version.
constexpr int kLargestFeatureVersion = 100000;

// A decimal number at the start of text, consumed from it.
std::optional<int> TakeNumber(std::string_view& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value > kLargestFeatureVersion)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

std::optional<int> WholeNumber(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    auto number = TakeNumber(text);
    if (!number || !text.empty() || *number < 1)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<JavaVersionRange> ParseJavaVersionRange(std::string_view text) {
    const std::size_t dots = text.find("..");
    auto minimum = WholeNumber(text.substr(0, dots));
    if (!minimum)
        return std::nullopt;
    if (dots == std::string_view::npos)
        return JavaVersionRange{*minimum, std::nullopt};
    auto maximum = WholeNumber(text.substr(dots + 2));
    if (!maximum || *maximum < *minimum)
        return std::nullopt;
    return JavaVersionRange{*minimum, *maximum};
}

std::string JavaVersionRangeText(const JavaVersionRange& range) {
    std::string text = std::to_string(range.minimum);
    if (range.maximum)
        text += ".." + std::to_string(*range.maximum);
    return text;
}

std::vector<int> VersionNumbersOf(std::string_view javaVersion) {
    const int feature = FeatureVersionOf(javaVersion);
    if (feature == 0)
        return {};
    // Past the feature version, and in the old scheme past the "1." before it.
    const auto first = TakeNumber(javaVersion);
    if (first == 1 && javaVersion.starts_with('.')) {
        javaVersion.remove_prefix(1);
        TakeNumber(javaVersion);
    }
    // Then the update numbers, up to the build or pre-release part ("+6", "-ea").
    std::vector<int> numbers{feature};
    while (!javaVersion.empty() && (javaVersion.front() == '.' || javaVersion.front() == '_')) {
        javaVersion.remove_prefix(1);
        auto number = TakeNumber(javaVersion);
        if (!number)
            break;
        numbers.push_back(*number);
    }
    return numbers;
}
