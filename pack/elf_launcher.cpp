// The Linux launcher: an ELF image followed by an appended resource catalogue.
#include "pack/launcher_format.h"

#include "platform/posix/appended_catalogue.h"

#include <cstring>

namespace {

class ElfLauncher : public LauncherImage {
  public:
    explicit ElfLauncher(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {
        auto view = platform::catalogue::ParseCatalogue(bytes_.data(), bytes_.size());
        if (!view)
            throw PackError("the resource catalogue at the end of the launcher is damaged");
        imageEnd_ = view->imageEnd;
        for (const auto& entry : view->entries) {
            Resource resource;
            resource.type = ResourceName::Text(entry.type);
            resource.name = ResourceName::Number(entry.id);
            resource.language = entry.language;
            resource.bytes.assign(bytes_.begin() + entry.offset,
                                  bytes_.begin() + entry.offset + entry.size);
            resources_.push_back(std::move(resource));
        }
    }

    const char* FormatName() const override { return "Linux launcher (ELF)"; }
    const ResourceList& Resources() const override { return resources_; }

    std::vector<unsigned char> Rebuild(const ResourceList& resources) const override {
        std::vector<platform::catalogue::NewEntry> entries;
        for (const Resource& resource : resources) {
            if (resource.type.numeric || !resource.name.numeric)
                throw PackError(
                    "the Linux launcher holds only string-typed resources with numeric names");
            entries.push_back(
                {resource.type.Display(), resource.name.id, resource.language, resource.bytes});
        }
        std::vector<unsigned char> out(bytes_.begin(), bytes_.begin() + imageEnd_);
        std::vector<unsigned char> catalogue =
            platform::catalogue::BuildCatalogue(imageEnd_, entries);
        out.insert(out.end(), catalogue.begin(), catalogue.end());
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
    // A 64-bit little-endian executable or shared object for x86-64.
    if (bytes[4] != 2 || bytes[5] != 1)
        throw PackError("not a 64-bit little-endian ELF file");
    const unsigned type = bytes[16] | (bytes[17] << 8);
    const unsigned machine = bytes[18] | (bytes[19] << 8);
    if ((type != 2 && type != 3) || machine != 62)
        throw PackError("not an x86-64 ELF executable");
    return std::make_unique<ElfLauncher>(std::move(bytes));
}
