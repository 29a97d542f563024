// The Windows launchers (PE32 and PE32+): the resource section is rebuilt from the resource list.
#include "pack/launcher_format.h"
#include "pack/launcher_mark_search.h"
#include "pack/pe/pe_headers.h"
#include "pack/pe/pe_resource_directory.h"
#include "pack/output_sink.h"
#include "pack/resource_data_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kInitializedData = 0x00000040;
constexpr std::uint32_t kMemoryRead = 0x40000000;
constexpr std::uint32_t kDebugEntrySize = 28;
// The optional header's Subsystem values of the windowed and the console launchers.
constexpr std::uint16_t kWindowsGuiSubsystem = 2;
constexpr std::uint16_t kWindowsConsoleSubsystem = 3;

// PE offsets and sizes are 32-bit. (A 32-bit packer runs out of memory before it gets there,
// which is why the size is taken as 64 bits here.)
bool LargerThanAPeImageMayBe(std::uint64_t size) {
    return size > 0xffffffffull;
}

class PeLauncher : public LauncherImage {
  public:
    explicit PeLauncher(Bytes bytes)
        : bytes_(std::move(bytes)), headers_(ParsePeHeaders(bytes_)),
          resources_(ReadResourceDirectory(bytes_, headers_)) {
        const DataDirectory certificates = headers_.Directory(kCertificateDirectoryIndex);
        if (certificates.address != 0 || certificates.size != 0) {
            // The certificate table is addressed by file offset and sits after the sections.
            if (certificates.address < headers_.EndOfSectionData() ||
                !FitsIn(certificates.address, certificates.size, bytes_.size()))
                throw PackError("damaged PE image: the certificate table lies outside the file");
        }
        if (headers_.Directory(kResourceDirectoryIndex).address == 0 &&
            headers_.dataDirectories.size() <= kResourceDirectoryIndex)
            throw PackError("damaged PE image: it has no slot for a resource directory");
    }

    const char* FormatName() const override {
        switch (headers_.subsystem) {
        case kWindowsGuiSubsystem:
            return headers_.pe32Plus ? "PE32+ windowed image" : "PE32 windowed image";
        case kWindowsConsoleSubsystem:
            return headers_.pe32Plus ? "PE32+ console image" : "PE32 console image";
        default:
            return headers_.pe32Plus ? "PE32+ image" : "PE32 image";
        }
    }
    const ResourceList& Resources() const override { return resources_; }
    bool HoldsIcons() const override { return true; }

    // The mark lies in the program's own sections; the resources (also those superseded by an
    // earlier packing) are left out, since a payload may well hold a launcher.
    bool CarriesLauncherMark() const override {
        const DataDirectory directory = headers_.Directory(kResourceDirectoryIndex);
        const PeSection* resources =
            directory.address ? headers_.SectionOfRva(directory.address) : nullptr;
        for (const PeSection& section : headers_.sections) {
            if (&section == resources || section.sizeOfRawData == 0 ||
                std::memcmp(section.name.data(), ".oldrsrc", 8) == 0)
                continue;
            const unsigned char* data = bytes_.data() + section.pointerToRawData;
            if (HoldsLauncherMark(data, data + section.sizeOfRawData))
                return true;
        }
        return false;
    }

    WrittenImage WriteTo(const ResourceList& resources, OutputSink& sink) const override {
        const Placement placement = ChoosePlacement();

        // Bytes after the last section's data (a COFF symbol table, say) move behind the new
        // resource data; a certificate table is left out.
        const std::uint64_t oldTrailerStart = headers_.EndOfSectionData();
        const DataDirectory certificates = headers_.Directory(kCertificateDirectoryIndex);
        const bool signedImage = certificates.address != 0 || certificates.size != 0;
        if (signedImage)
            std::fprintf(stderr,
                         "wendmoor-pack: warning: the launcher carries an Authenticode signature, "
                         "which packing invalidates; it is removed (sign the output after "
                         "packing)\n");

        // The headers and the sections before the resources are held and finished first; the
        // resource data, which may stay in its file, follows them into the sink.
        Bytes head(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(
                                                        placement.inPlace ? placement.fileOffset
                                                                          : oldTrailerStart));
        head.resize(placement.fileOffset, 0);
        const ResourceSectionPlan section = PlanResourceSection(resources, placement.rva);
        const std::uint64_t sectionSize = section.size;
        const std::uint64_t rawSize = AlignUp(sectionSize, headers_.fileAlignment);
        const std::uint64_t newTrailerStart = placement.fileOffset + rawSize;
        const std::vector<TrailerPart> trailer =
            TrailerParts(oldTrailerStart, signedImage ? certificates : DataDirectory{});
        std::uint64_t outputSize = newTrailerStart;
        for (const TrailerPart& part : trailer)
            outputSize += part.size;
        const std::int64_t shift =
            static_cast<std::int64_t>(newTrailerStart) - static_cast<std::int64_t>(oldTrailerStart);
        if (LargerThanAPeImageMayBe(outputSize))
            throw PackError("the output would be larger than 4 GB, which a PE image cannot be");

        // Headers.
        std::uint64_t sectionHeader;
        std::uint32_t oldRawSize = 0;
        if (placement.inPlace) {
            const PeSection& old = headers_.sections[placement.sectionIndex];
            sectionHeader = old.headerOffset;
            oldRawSize = old.sizeOfRawData;
        } else {
            sectionHeader = headers_.sectionTableOffset +
                            std::uint64_t{kSectionHeaderSize} * headers_.sections.size();
            std::fill(
                head.begin() + static_cast<std::ptrdiff_t>(sectionHeader),
                head.begin() + static_cast<std::ptrdiff_t>(sectionHeader + kSectionHeaderSize), 0);
            std::memcpy(&head[sectionHeader], ".rsrc\0\0\0", 8);
            WriteU32(head, sectionHeader + 36, kInitializedData | kMemoryRead);
            WriteU16(head, headers_.NumberOfSectionsOffset(),
                     static_cast<std::uint16_t>(headers_.sections.size() + 1));
            // The superseded section keeps its bytes (code never points into it) under a name
            // that no longer claims to be the resource section.
            if (placement.oldResourceSection)
                std::memcpy(&head[placement.oldResourceSection->headerOffset], ".oldrsrc", 8);
        }
        WriteU32(head, sectionHeader + 8, static_cast<std::uint32_t>(sectionSize));
        WriteU32(head, sectionHeader + 12, placement.rva);
        WriteU32(head, sectionHeader + 16, static_cast<std::uint32_t>(rawSize));
        WriteU32(head, sectionHeader + 20, static_cast<std::uint32_t>(placement.fileOffset));

        const std::uint64_t resourceDirectory =
            headers_.dataDirectoryOffset + 8ull * kResourceDirectoryIndex;
        WriteU32(head, resourceDirectory, placement.rva);
        WriteU32(head, resourceDirectory + 4, static_cast<std::uint32_t>(sectionSize));
        if (signedImage) {
            const std::uint64_t at =
                headers_.dataDirectoryOffset + 8ull * kCertificateDirectoryIndex;
            WriteU32(head, at, 0);
            WriteU32(head, at + 4, 0);
        }

        const std::uint32_t initialized = ReadU32(head, headers_.SizeOfInitializedDataOffset(), "");
        WriteU32(head, headers_.SizeOfInitializedDataOffset(),
                 static_cast<std::uint32_t>(initialized - oldRawSize + rawSize));
        WriteU32(head, headers_.SizeOfImageOffset(),
                 static_cast<std::uint32_t>(std::max<std::uint64_t>(
                     placement.imageEndBefore, AlignUp(std::uint64_t{placement.rva} + sectionSize,
                                                       headers_.sectionAlignment))));
        MoveTrailerPointers(head, oldTrailerStart, shift);
        // The checksum covers everything else; it is written last, when all has passed.
        WriteU32(head, headers_.CheckSumOffset(), 0);

        PeChecksum checksum;
        const std::uint64_t start = sink.Size();
        sink.Observe(&checksum);
        sink.Append(head);
        ResourceDataWriter data(sink, resources);
        WriteResourceSection(section, data);
        sink.AppendZeros(rawSize - sectionSize);
        for (const TrailerPart& part : trailer)
            sink.Append(bytes_.data() + part.offset, static_cast<std::size_t>(part.size));
        WrittenImage written{outputSize, data.Finish()};
        sink.Observe(nullptr);
        unsigned char field[4];
        StoreLittleEndian(field, checksum.Value(outputSize), 4);
        sink.Overwrite(start + headers_.CheckSumOffset(), field, sizeof field, false);
        return written;
    }

  private:
    struct Placement {
        bool inPlace = false;
        std::size_t sectionIndex = 0;
        std::uint32_t rva = 0;
        std::uint64_t fileOffset = 0;
        std::uint64_t imageEndBefore = 0; // the image end of the sections that stay as they are
        const PeSection* oldResourceSection = nullptr;
    };

    // Rewrites the resource section where it stands when nothing follows it, in memory or in
    // the file; otherwise the new resources go into a section added after the last one.
    Placement ChoosePlacement() const {
        Placement placement;
        const std::vector<PeSection>& sections = headers_.sections;
        const DataDirectory directory = headers_.Directory(kResourceDirectoryIndex);
        const PeSection* current =
            directory.address ? headers_.SectionOfRva(directory.address) : nullptr;
        placement.oldResourceSection = current;
        const PeSection& last = sections.back();
        const bool lastInFile = current && current->sizeOfRawData != 0 &&
                                std::uint64_t{current->pointerToRawData} + current->sizeOfRawData ==
                                    headers_.EndOfSectionData();
        // Rewriting in place cuts the file where the resource data starts, so no other section's
        // raw data may reach into it (overlapping raw data would be cut off).
        bool othersEndBefore = current != nullptr;
        for (const PeSection& section : sections)
            if (current && &section != current && section.sizeOfRawData != 0 &&
                std::uint64_t{section.pointerToRawData} + section.sizeOfRawData >
                    current->pointerToRawData)
                othersEndBefore = false;
        // Nor may the headers reach into it, which the cut would leave short of SizeOfHeaders.
        const bool headersEndBefore =
            current && current->pointerToRawData >= headers_.sizeOfHeaders;
        if (current == &last && lastInFile && othersEndBefore && headersEndBefore &&
            OnlyResourcesIn(*current) && current->pointerToRawData % headers_.fileAlignment == 0) {
            placement.inPlace = true;
            placement.sectionIndex = sections.size() - 1;
            placement.rva = current->virtualAddress;
            placement.fileOffset = current->pointerToRawData;
            for (std::size_t i = 0; i + 1 < sections.size(); ++i)
                placement.imageEndBefore = std::max<std::uint64_t>(
                    placement.imageEndBefore,
                    AlignUp(std::uint64_t{sections[i].virtualAddress} + sections[i].MappedSize(),
                            headers_.sectionAlignment));
            return placement;
        }
        const std::uint64_t tableEnd =
            headers_.sectionTableOffset + std::uint64_t{kSectionHeaderSize} * (sections.size() + 1);
        std::uint64_t firstData = headers_.sizeOfHeaders;
        for (const PeSection& section : sections)
            if (section.sizeOfRawData != 0)
                firstData = std::min<std::uint64_t>(firstData, section.pointerToRawData);
        if (tableEnd > firstData)
            throw PackError("the PE headers have no room for another section header, and the "
                            "resource section is not the last section");
        for (const PeSection& section : sections)
            placement.imageEndBefore = std::max<std::uint64_t>(
                placement.imageEndBefore,
                AlignUp(std::uint64_t{section.virtualAddress} + section.MappedSize(),
                        headers_.sectionAlignment));
        if (placement.imageEndBefore > 0x7fff0000ull)
            throw PackError("the PE image has no address room for another section");
        placement.rva = static_cast<std::uint32_t>(placement.imageEndBefore);
        placement.fileOffset = AlignUp(headers_.EndOfSectionData(), headers_.fileAlignment);
        return placement;
    }

    // True when no data directory other than the resources points into the section, so that
    // rewriting it loses nothing the loader uses.
    bool OnlyResourcesIn(const PeSection& section) const {
        for (std::uint32_t i = 0; i < headers_.dataDirectories.size(); ++i) {
            const DataDirectory entry = headers_.dataDirectories[i];
            if (i == kResourceDirectoryIndex || i == kCertificateDirectoryIndex ||
                entry.address == 0)
                continue;
            if (headers_.SectionOfRva(entry.address) == &section)
                return false;
        }
        return true;
    }

    struct TrailerPart {
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
    };

    // The bytes of the old file that follow the sections, without a certificate table.
    std::vector<TrailerPart> TrailerParts(std::uint64_t start, DataDirectory certificates) const {
        const std::uint64_t end = bytes_.size();
        if (certificates.size == 0)
            return {{start, end - start}};
        const std::uint64_t certEnd = std::uint64_t{certificates.address} + certificates.size;
        // Signing tools pad the table to 8 bytes; that padding belongs to the signature too.
        const std::uint64_t resume = std::min<std::uint64_t>(AlignUp(certEnd, 8), end);
        return {{start, certificates.address - start}, {resume, end - resume}};
    }

    // File offsets into the moved trailer: the COFF symbol table and debug data stored outside
    // any section.
    void MoveTrailerPointers(Bytes& out, std::uint64_t oldTrailerStart, std::int64_t shift) const {
        if (shift == 0)
            return;
        if (headers_.pointerToSymbolTable >= oldTrailerStart)
            WriteU32(out, headers_.PointerToSymbolTableOffset(),
                     static_cast<std::uint32_t>(headers_.pointerToSymbolTable + shift));
        const DataDirectory debug = headers_.Directory(kDebugDirectoryIndex);
        if (debug.address == 0)
            return;
        const auto at = headers_.FileOffsetOfRva(debug.address, debug.size);
        if (!at)
            return;
        for (std::uint64_t entry = *at; entry + kDebugEntrySize <= *at + debug.size;
             entry += kDebugEntrySize) {
            const std::uint32_t pointer = ReadU32(out, entry + 24, "debug directory");
            if (pointer >= oldTrailerStart)
                WriteU32(out, entry + 24, static_cast<std::uint32_t>(pointer + shift));
        }
    }

    Bytes bytes_;
    PeHeaders headers_;
    ResourceList resources_;
};

} // namespace

std::unique_ptr<LauncherImage> OpenPeLauncher(Bytes bytes) {
    return std::make_unique<PeLauncher>(std::move(bytes));
}
