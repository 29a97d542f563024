// The Linux launcher: an ELF image followed by an appended resource catalogue.
#include "pack/launcher_format.h"
#include "pack/launcher_mark_search.h"
#include "pack/resource_copy_budget.h"

#include "formats/appended_catalogue.h"
#include "platform/little_endian.h"

#include <algorithm>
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

std::uint64_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    return ReadLittleEndian(bytes.data() + at, static_cast<std::size_t>(size));
}

// Where the ELF header, the program header table and the section header table end (the
// header is known to be there: the format check read it).
std::uint64_t ElfHeadersEnd(const std::vector<unsigned char>& bytes) {
    constexpr std::uint64_t kHeaderSize = 64;
    const std::uint64_t programTableEnd =
        LittleEndian(bytes, 32, 8) + LittleEndian(bytes, 54, 2) * LittleEndian(bytes, 56, 2);
    const std::uint64_t sectionTableEnd =
        LittleEndian(bytes, 40, 8) + LittleEndian(bytes, 58, 2) * LittleEndian(bytes, 60, 2);
    return std::max({kHeaderSize, programTableEnd, sectionTableEnd});
}

class ElfLauncher : public LauncherImage {
  public:
    explicit ElfLauncher(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
        auto view = catalogue::ParseCatalogue(bytes_.data(), bytes_.size());
        if (!view)
            throw PackError("the resource catalogue at the end of the launcher is damaged");
        // A catalogue that claims to start inside the ELF file's own headers would have repacking
        // cut the program itself.
        if (view->imageEnd < ElfHeadersEnd(bytes_))
            throw PackError("the resource catalogue at the end of the launcher is damaged");
        imageEnd_ = view->imageEnd;
        ResourceCopyBudget budget(bytes_.size());
        for (const auto& entry : view->entries) {
            if (!budget.Take(entry.size))
                throw PackError("the resource catalogue at the end of the launcher is damaged: "
                                "its entries add up to more than the file holds (they share "
                                "their bytes)");
            Resource resource;
            resource.type = TypeFromCatalogue(entry.type);
            resource.name = ResourceName::Number(entry.id);
            resource.language = entry.language;
            resource.bytes.assign(bytes_.begin() + entry.offset,
                                  bytes_.begin() + entry.offset + entry.size);
            resources_.push_back(std::move(resource));
        }
        // Only the image itself is needed from here on: the resources have their own copies.
        bytes_.resize(imageEnd_);
        bytes_.shrink_to_fit();
    }

    const char* FormatName() const override { return "Linux launcher (ELF)"; }
    const ResourceList& Resources() const override { return resources_; }
    bool CarriesLauncherMark() const override {
        return HoldsLauncherMark(bytes_.data(), bytes_.data() + imageEnd_);
    }

    std::vector<unsigned char> Rebuild(const ResourceList& resources) const override {
        // Reserved up front: the entries refer to these names, so they must never move.
        std::vector<std::string> typeNames;
        typeNames.reserve(resources.size());
        std::vector<catalogue::EntryBytes> entries;
        for (const Resource& resource : resources) {
            if (resource.type.numeric || !resource.name.numeric)
                throw PackError(
                    "the Linux launcher holds only string-typed resources with numeric names");
            if (resource.bytes.size() > 0xFFFFFFFFu)
                throw PackError("a resource of 4 GiB or more does not fit the catalogue");
            typeNames.push_back(CatalogueTypeBytes(resource.type));
            entries.push_back({typeNames.back(), resource.name.id, resource.language,
                               resource.bytes.data(), resource.bytes.size()});
        }
        // One output buffer of the final size: each resource is copied once, straight into it.
        std::vector<unsigned char> out;
        out.reserve(imageEnd_ + catalogue::CatalogueSize(entries));
        out.assign(bytes_.begin(), bytes_.begin() + imageEnd_);
        catalogue::AppendCatalogue(out, imageEnd_, entries);
        return out;
    }

  private:
    std::vector<unsigned char> bytes_;
    std::uint64_t imageEnd_ = 0;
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
    return std::make_unique<ElfLauncher>(std::move(bytes));
}
