#include "pack/pack_summary.h"

#include "pack/resource_type_names.h"
#include "pack/splash/splash_picture.h"

#include <cstdio>

namespace {

// The texts worth seeing in the summary, with anything unprintable shown as \xNN.
std::string ShownText(const Resource& resource) {
    if (resource.type.numeric)
        return {};
    const std::string type = resource.type.Display();
    if (type == "SPLASH")
        return "  " + DescribeSplashPicture(resource.bytes);
    if (type != "MAIN-CLASS" && type != "MD5-SUM")
        return {};
    return "  " + PrintableText(resource.bytes);
}

} // namespace

std::string PrintableText(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

std::string PackSummary(const std::string& output, const char* formatName, std::uint64_t outputSize,
                        const ResourceList& resources) {
    std::string text = output + ": " + formatName + ", " + std::to_string(outputSize) + " bytes\n";
    for (const Resource& resource : resources)
        text += "  " + ResourceTypeName(resource.type) + " " + resource.name.Display() + ": " +
                std::to_string(resource.Size()) + " bytes" + ShownText(resource) + "\n";
    return text;
}
