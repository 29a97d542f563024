#include "pack/text_encoding.h"

#include "formats/catalogue_types.h"
#include "pack/launcher_format.h"

#include <algorithm>

namespace {

constexpr const char* kTextTypes[] = {"MAIN-CLASS", "CLASS-PATH", "VM-OPTIONS", "MD5-SUM",
                                      "UPDATE-PATH"};

bool IsAscii(const std::vector<unsigned char>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b < 0x80; });
}

} // namespace

void MarkTextsAsUtf8(ResourceList& resources, const std::vector<std::string>& changedTypes) {
    auto changed = [&](const std::string& type) {
        return std::find(changedTypes.begin(), changedTypes.end(), type) != changedTypes.end();
    };
    const ResourceName markType = ResourceName::Text(kTextEncodingType);
    auto has = [&](const ResourceName& type) {
        return std::any_of(resources.begin(), resources.end(),
                           [&](const Resource& r) { return r.type == type; });
    };
    if (changed(kTextEncodingType) || has(markType))
        return;
    for (const char* type : kTextTypes) {
        if (changed(type))
            continue;
        for (const Resource& resource : resources)
            if (resource.type == ResourceName::Text(type) && !IsAscii(resource.bytes))
                throw PackError(std::string("LAUNCHER holds a ") + type +
                                " text in the code page it was packed on; give it again so "
                                "that it is written as UTF-8, or keep the launcher's texts as "
                                "they are with --remove TEXT-ENCODING");
    }
    const std::string mark = kUtf8TextEncoding;
    resources.push_back({markType, ResourceName::Number(CatalogueTypeNamed("TEXT-ENCODING").id),
                         1033, std::vector<unsigned char>(mark.begin(), mark.end())});
}
