#include "pack/pack_summary.h"

#include "pack/pe/version_info.h"

#include <cstdio>

namespace {

struct NumericTypeName {
    std::uint32_t id;
    const char* name;
};

constexpr NumericTypeName kWindowsTypes[] = {{3, "RT_ICON"},
                                             {14, "RT_GROUP_ICON"},
                                             {kVersionInfoType, "RT_VERSION"},
                                             {kManifestType, "RT_MANIFEST"}};

std::string TypeName(const ResourceName& type) {
    if (type.numeric)
        for (const NumericTypeName& known : kWindowsTypes)
            if (known.id == type.id)
                return known.name;
    return type.Display();
}

// The texts worth seeing in the summary, with anything unprintable shown as \xNN.
std::string ShownText(const Resource& resource) {
    if (resource.type.numeric)
        return {};
    const std::string type = resource.type.Display();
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
        text += "  " + TypeName(resource.type) + " " + resource.name.Display() + ": " +
                std::to_string(resource.bytes.size()) + " bytes" + ShownText(resource) + "\n";
    return text;
}
