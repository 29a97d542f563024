#include "pack/resource_listing.h"

#include "formats/catalogue_types.h"
#include "pack/pack_summary.h"
#include "pack/resource_type_names.h"
#include "pack/splash/splash_picture.h"

#include <algorithm>

namespace {

// The settings one a line, each shown as one word (a blank in a value becomes \x20).
std::string SettingsWords(const std::vector<unsigned char>& text) {
    std::string words;
    auto begin = text.begin();
    while (begin != text.end()) {
        const auto end = std::find(begin, text.end(), '\n');
        if (end != begin)
            words += " " + PrintableText(std::vector<unsigned char>(begin, end));
        begin = end == text.end() ? end : end + 1;
    }
    return words;
}

std::string ShownText(const Resource& resource) {
    if (resource.type.numeric)
        return {};
    const std::string type = resource.type.Display();
    if (type == "LAUNCH-SETTINGS")
        return SettingsWords(resource.bytes);
    if (type == "SPLASH")
        return " " + DescribeSplashPicture(resource.bytes);
    if (type == "CLASSES" || !FindCatalogueType(type))
        return {};
    return " " + PrintableText(resource.bytes);
}

} // namespace

std::string ResourceListing(const ResourceList& resources) {
    std::string text;
    for (const Resource& resource : resources)
        text += ResourceTypeName(resource.type) + " " + resource.name.Display() + " " +
                std::to_string(resource.language) + " " + std::to_string(resource.Size()) +
                ShownText(resource) + "\n";
    return text;
}
