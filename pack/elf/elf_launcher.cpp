// The Linux launcher: an ELF image whose resource catalogue is a section of its own (or, packed
// by an earlier packer, appended to the file).
#include "pack/elf/elf_layout.h"
#include "pack/launcher_format.h"
#include "pack/launcher_mark_search.h"
#include "pack/resource_copy_budget.h"
#include "pack/resource_data_writer.h"

#include "formats/appended_catalogue.h"
#include "platform/little_endian.h"

#include <cstring>

namespace {

// The catalogue stores a type as bytes. Each byte becomes one code unit and back, so that a type
// outside ASCII (which the launcher never reads, but a vendor may keep) survives repacking
// instead of turning into "?".
ResourceName TypeFromCatalogue(const std::string& bytes) {
    ResourceName type = ResourceName::Text("");
    for (unsigned char byte : bytes)
        type.text.push_back(byte);
    return type;
}

std::string CatalogueTypeBytes(const ResourceName& type) {
    std::string bytes;
    for (char16_t unit : type.text) {
        if (unit > 0xFF)
            throw PackError("resource type " + type.Display() +
                            " cannot be stored in the Linux launcher's catalogue");
        bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
}

// The launcher as it is read: its resources and the parts of its file that stay.
class ElfLauncher : public LauncherImage {
  public:
    explicit ElfLauncher(const std::vector<unsigned char>& bytes) {
        const catalogue::CarriedCatalogue carried =
            catalogue::FindCarriedCatalogue(bytes.data(), bytes.size());
        if (carried.state == catalogue::CatalogueState::kDamaged)
            throw PackError(carried.inSection
                                ? "the resource catalogue section of the launcher is damaged"
                                : "the resource catalogue at the end of the launcher is damaged");
        carriesCatalogue_ = carried.state == catalogue::CatalogueState::kFound;
        ResourceCopyBudget budget(bytes.size());
        for (const auto& entry : carried.view.entries) {
            if (!budget.Take(entry.size))
                throw PackError("the resource catalogue of the launcher is damaged: its entries "
                                "add up to more than the file holds (they share their bytes)");
            Resource resource;
            resource.type = TypeFromCatalogue(entry.type);
            resource.name = ResourceName::Number(entry.id);
            resource.language = entry.language;
            resource.bytes.assign(bytes.begin() + entry.offset,
                                  bytes.begin() + entry.offset + entry.size);
            resources_.push_back(std::move(resource));
        }
        // Only the program's own parts are kept: the resources have their own copies.
        layout_ = ReadElfLayout(bytes);
    }

    const char* FormatName() const override { return "Linux launcher (ELF)"; }
    const ResourceList& Resources() const override { return resources_; }
    bool CarriesCatalogue() const override { return carriesCatalogue_; }
    bool CarriesLauncherMark() const override {
        return HoldsLauncherMark(layout_.loaded.data(),
                                 layout_.loaded.data() + layout_.loaded.size());
    }

    WrittenImage WriteTo(const ResourceList& resources, OutputSink& sink) const override {
        // Reserved up front: the entries refer to these names, so they must never move.
        std::vector<std::string> typeNames;
        typeNames.reserve(resources.size());
        std::vector<CatalogueResource> entries;
        for (const Resource& resource : resources) {
            if (resource.type.numeric || !resource.name.numeric)
                throw PackError(
                    "the Linux launcher holds only string-typed resources with numeric names");
            if (resource.Size() > 0xFFFFFFFFu)
                throw PackError("a resource of 4 GiB or more does not fit the catalogue");
            typeNames.push_back(CatalogueTypeBytes(resource.type));
            entries.push_back({{typeNames.back(), resource.name.id, resource.language, nullptr,
                                static_cast<std::size_t>(resource.Size())},
                               &resource});
        }
        const std::uint64_t start = sink.Size();
        ResourceDataWriter data(sink, resources);
        WriteElfWithCatalogue(layout_, entries, data);
        std::optional<std::string> digest = data.Finish();
        return {sink.Size() - start, std::move(digest)};
    }

  private:
    ElfLayout layout_;
    bool carriesCatalogue_ = false;
    ResourceList resources_;
};

} // namespace

bool LooksLikeElf(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 64 && std::memcmp(bytes.data(),
                                             "\x7f"
                                             "ELF",
                                             4) == 0;
}

std::unique_ptr<LauncherImage> OpenElfLauncher(std::vector<unsigned char> bytes) {
    // A 64-bit little-endian executable or shared object for x86-64. The header is checked here
    // as well, since callers other than the format detection reach this directly.
    if (!LooksLikeElf(bytes))
        throw PackError("not an ELF file: too short or no ELF signature");
    if (bytes[4] != 2 || bytes[5] != 1)
        throw PackError("not a 64-bit little-endian ELF file");
    const unsigned type = static_cast<unsigned>(ReadLittleEndian(&bytes[16], 2));
    const unsigned machine = static_cast<unsigned>(ReadLittleEndian(&bytes[18], 2));
    if ((type != 2 && type != 3) || machine != 62)
        throw PackError("not an x86-64 ELF executable");
    return std::make_unique<ElfLauncher>(bytes);
}
