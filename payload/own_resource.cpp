#include "payload/own_resource.h"

#include "formats/appended_catalogue.h"

#include <optional>

namespace {

struct AppendedCatalogue {
    platform::OwnFileBytes file;
    catalogue::CarriedCatalogue carried;
};

const AppendedCatalogue& OwnCatalogue() {
    static const AppendedCatalogue own = [] {
        AppendedCatalogue found{platform::MapOwnExecutableFile(), {}};
        if (found.file.data != nullptr)
            found.carried = catalogue::FindCarriedCatalogue(found.file.data, found.file.size);
        return found;
    }();
    return own;
}

} // namespace

platform::OwnResource FindCarriedResource(const char* type, const char* name) {
    const AppendedCatalogue& own = OwnCatalogue();
    if (own.file.data == nullptr)
        return platform::FindOwnResource(type, name);
    platform::OwnResource resource;
    const std::optional<std::uint32_t> id = catalogue::ParseNumericName(name);
    if (own.carried.state != catalogue::CatalogueState::kFound || !id)
        return resource;
    const std::vector<catalogue::EntryView>& entries = own.carried.view.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const catalogue::EntryView& entry = entries[i];
        if (entry.id == *id && entry.type == type) {
            // Like a resource handle: non-zero, and its low bits differ from entry to entry.
            resource.handle = 0x10000 + i * 0x10 + 0x10;
            resource.data = own.file.data + entry.offset;
            resource.size = entry.size;
            return resource;
        }
    }
    return resource;
}

bool CarriesNoApplicationResources() {
    const AppendedCatalogue& own = OwnCatalogue();
    return own.file.data != nullptr && own.carried.state != catalogue::CatalogueState::kFound;
}

std::optional<CarriedBytesOrigin> OriginOfCarriedBytes(const void* bytes, std::uint32_t size) {
    const platform::OwnFileBytes& file = OwnCatalogue().file;
    const auto* start = static_cast<const unsigned char*>(bytes);
    if (!file.identity || file.data == nullptr || start < file.data ||
        static_cast<std::size_t>(start - file.data) > file.size ||
        size > file.size - static_cast<std::size_t>(start - file.data))
        return std::nullopt;
    return CarriedBytesOrigin{*file.identity, static_cast<std::uint64_t>(start - file.data), size};
}
