#include "pack/pe/pe_resource_directory.h"

#include "pack/resource_copy_budget.h"
#include "pack/resource_data_writer.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kTableHeaderSize = 16;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
constexpr std::uint32_t kDataAlignment = 8;

char16_t FoldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
}

[[noreturn]] void Damaged(const std::string& what) {
    throw PackError("damaged resource directory: " + what);
}

class DirectoryReader {
  public:
    DirectoryReader(const Bytes& image, const PeHeaders& headers, std::uint64_t root,
                    std::uint64_t limit)
        : image_(image), headers_(headers), root_(root), span_(limit - root),
          budget_(image.size()) {}

    ResourceList Read() {
        ReadTable(0, 0, Resource{});
        return std::move(resources_);
    }

  private:
    void RequireInside(std::uint64_t offset, std::uint64_t size, const char* what) const {
        if (!FitsIn(offset, size, span_))
            Damaged(std::string(what) + " lies outside the resource section");
    }
    std::uint16_t U16(std::uint64_t offset) const { return ReadU16(image_, root_ + offset, "x"); }
    std::uint32_t U32(std::uint64_t offset) const { return ReadU32(image_, root_ + offset, "x"); }

    ResourceName ReadName(std::uint32_t field) const {
        if (!(field & kHighBit))
            return ResourceName::Number(field);
        const std::uint32_t offset = field & ~kHighBit;
        RequireInside(offset, 2, "a resource name");
        const std::uint16_t length = U16(offset);
        RequireInside(offset + 2, 2ull * length, "a resource name");
        ResourceName name;
        name.numeric = false;
        for (std::uint16_t i = 0; i < length; ++i)
            name.text.push_back(static_cast<char16_t>(U16(offset + 2 + 2ull * i)));
        return name;
    }

    // level 0 lists types, level 1 names, level 2 languages (whose entries are data entries).
    void ReadTable(std::uint32_t offset, int level, const Resource& partial) {
        // Each table belongs to exactly one parent; meeting one twice means a loop or a shared
        // table, which would make the reader run forever or multiply entries.
        if (!visited_.insert(offset).second)
            Damaged("a directory table is reached twice (a loop)");
        RequireInside(offset, kTableHeaderSize, "a directory table");
        const std::uint32_t named = U16(offset + 12);
        const std::uint32_t numbered = U16(offset + 14);
        const std::uint64_t entries = offset + kTableHeaderSize;
        RequireInside(entries, std::uint64_t{kEntrySize} * (named + numbered), "a directory table");
        for (std::uint32_t i = 0; i < named + numbered; ++i) {
            const std::uint32_t nameField = U32(entries + kEntrySize * i);
            const std::uint32_t target = U32(entries + kEntrySize * i + 4);
            if (((nameField & kHighBit) != 0) != (i < named))
                Damaged("an entry's name kind does not match its table's counts");
            Resource resource = partial;
            const ResourceName name = ReadName(nameField);
            if (level == 0)
                resource.type = name;
            else if (level == 1)
                resource.name = name;
            else if (!name.numeric || name.id > 0xffff)
                Damaged("a language is not a 16-bit number");
            else
                resource.language = static_cast<std::uint16_t>(name.id);

            const bool isTable = (target & kHighBit) != 0;
            if (isTable != (level < 2))
                Damaged(level < 2 ? "a type or name entry does not lead to a table"
                                  : "a language entry does not lead to a data entry");
            if (level < 2) {
                ReadTable(target & ~kHighBit, level + 1, resource);
                continue;
            }
            RequireInside(target, kDataEntrySize, "a data entry");
            const std::uint32_t dataRva = U32(target);
            const std::uint32_t size = U32(target + 4);
            resource.codePage = U32(target + 8);
            // An empty resource has no bytes to lie anywhere: its address may be the very end of
            // the section, where the packer itself puts an empty resource that comes last.
            if (size == 0) {
                resources_.push_back(std::move(resource));
                continue;
            }
            const auto at = headers_.FileOffsetOfRva(dataRva, size);
            if (!at)
                Damaged("the data of resource " + resource.type.Display() + "/" +
                        resource.name.Display() + " lies outside the image's sections");
            if (!budget_.Take(size))
                Damaged("the resources' data add up to more than the image holds (entries share "
                        "their bytes)");
            resource.bytes.assign(image_.begin() + static_cast<std::ptrdiff_t>(*at),
                                  image_.begin() + static_cast<std::ptrdiff_t>(*at + size));
            resources_.push_back(std::move(resource));
        }
    }

    const Bytes& image_;
    const PeHeaders& headers_;
    std::uint64_t root_;
    std::uint64_t span_;
    ResourceCopyBudget budget_;
    std::set<std::uint32_t> visited_;
    ResourceList resources_;
};

struct NameNode {
    ResourceName name;
    std::vector<const Resource*> languages;
};

struct TypeNode {
    ResourceName type;
    std::vector<NameNode> names;
};

std::vector<TypeNode> GroupSorted(const ResourceList& resources) {
    std::vector<const Resource*> sorted;
    for (const Resource& resource : resources)
        sorted.push_back(&resource);
    std::sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
        if (!(a->type == b->type))
            return ResourceNameLess(a->type, b->type);
        if (!(a->name == b->name))
            return ResourceNameLess(a->name, b->name);
        return a->language < b->language;
    });
    std::vector<TypeNode> types;
    for (const Resource* resource : sorted) {
        if (types.empty() || !(types.back().type == resource->type))
            types.push_back({resource->type, {}});
        std::vector<NameNode>& names = types.back().names;
        if (names.empty() || !(names.back().name == resource->name))
            names.push_back({resource->name, {}});
        std::vector<const Resource*>& languages = names.back().languages;
        if (!languages.empty() && languages.back()->language == resource->language)
            throw PackError("resource " + resource->type.Display() + "/" +
                            resource->name.Display() + " language " +
                            std::to_string(resource->language) + " is given twice");
        languages.push_back(resource);
    }
    return types;
}

std::uint32_t TableSize(std::size_t entries) {
    return kTableHeaderSize + kEntrySize * static_cast<std::uint32_t>(entries);
}

void WriteTableHeader(Bytes& out, std::size_t at, std::uint16_t named, std::uint16_t numbered) {
    WriteU16(out, at + 12, named);
    WriteU16(out, at + 14, numbered);
}

// Writes the directory in one pass over precomputed offsets.
class DirectoryWriter {
  public:
    DirectoryWriter(const std::vector<TypeNode>& types, std::uint32_t sectionRva)
        : types_(types), sectionRva_(sectionRva) {}

    // The tables, names and padding before the data; the data's order in `order`.
    void Write(Bytes& out, std::vector<const Resource*>& order) {
        Layout();
        const std::size_t base = out.size();
        out.resize(base + dataStart_, 0);
        std::uint32_t typeTable = typeTablesStart_;
        std::uint32_t languageTable = languageTablesStart_;
        std::uint32_t dataEntry = dataEntriesStart_;
        std::uint32_t string = stringsStart_;
        std::uint32_t data = dataStart_;

        auto writeName = [&](const ResourceName& name) -> std::uint32_t {
            if (name.numeric)
                return name.id;
            const std::uint32_t at = string;
            WriteU16(out, base + at, static_cast<std::uint16_t>(name.text.size()));
            for (std::size_t i = 0; i < name.text.size(); ++i)
                WriteU16(out, base + at + 2 + 2 * i, static_cast<std::uint16_t>(name.text[i]));
            string += 2 + 2 * static_cast<std::uint32_t>(name.text.size());
            return at | kHighBit;
        };
        auto writeEntry = [&](std::uint32_t table, std::size_t index, std::uint32_t nameField,
                              std::uint32_t target) {
            WriteU32(out, base + table + kTableHeaderSize + kEntrySize * index, nameField);
            WriteU32(out, base + table + kTableHeaderSize + kEntrySize * index + 4, target);
        };
        auto header = [&](std::uint32_t table, const auto& nodes, auto nameOf) {
            std::uint16_t named = 0;
            for (const auto& node : nodes)
                named += nameOf(node).numeric ? 0 : 1;
            WriteTableHeader(out, base + table, named,
                             static_cast<std::uint16_t>(nodes.size() - named));
        };

        header(0, types_, [](const TypeNode& t) -> const ResourceName& { return t.type; });
        for (std::size_t t = 0; t < types_.size(); ++t) {
            const TypeNode& type = types_[t];
            writeEntry(0, t, writeName(type.type), typeTable | kHighBit);
            header(typeTable, type.names,
                   [](const NameNode& n) -> const ResourceName& { return n.name; });
            for (std::size_t n = 0; n < type.names.size(); ++n) {
                const NameNode& name = type.names[n];
                writeEntry(typeTable, n, writeName(name.name), languageTable | kHighBit);
                WriteTableHeader(out, base + languageTable, 0,
                                 static_cast<std::uint16_t>(name.languages.size()));
                for (std::size_t l = 0; l < name.languages.size(); ++l) {
                    const Resource& resource = *name.languages[l];
                    writeEntry(languageTable, l, resource.language, dataEntry);
                    WriteU32(out, base + dataEntry, sectionRva_ + data);
                    WriteU32(out, base + dataEntry + 4,
                             static_cast<std::uint32_t>(resource.Size()));
                    WriteU32(out, base + dataEntry + 8, resource.codePage);
                    order.push_back(&resource);
                    data =
                        static_cast<std::uint32_t>(AlignUp(data + resource.Size(), kDataAlignment));
                    dataEntry += kDataEntrySize;
                }
                languageTable += TableSize(name.languages.size());
            }
            typeTable += TableSize(type.names.size());
        }
    }

  private:
    void Layout() {
        std::uint64_t typeTables = 0, languageTables = 0, dataEntries = 0, strings = 0, data = 0;
        auto stringSize = [](const ResourceName& name) -> std::uint64_t {
            if (!name.numeric && name.text.size() > 0xffff)
                throw PackError("a resource name is longer than 65535 characters");
            return name.numeric ? 0 : 2 + 2 * name.text.size();
        };
        if (types_.size() > 0xffff)
            throw PackError("too many resource types");
        for (const TypeNode& type : types_) {
            strings += stringSize(type.type);
            typeTables += TableSize(type.names.size());
            for (const NameNode& name : type.names) {
                strings += stringSize(name.name);
                languageTables += TableSize(name.languages.size());
                for (const Resource* resource : name.languages) {
                    dataEntries += kDataEntrySize;
                    data += AlignUp(resource->Size(), kDataAlignment);
                }
            }
        }
        typeTablesStart_ = TableSize(types_.size());
        languageTablesStart_ = typeTablesStart_ + static_cast<std::uint32_t>(typeTables);
        dataEntriesStart_ = languageTablesStart_ + static_cast<std::uint32_t>(languageTables);
        stringsStart_ = dataEntriesStart_ + static_cast<std::uint32_t>(dataEntries);
        const std::uint64_t dataStart = AlignUp(stringsStart_ + strings, kDataAlignment);
        const std::uint64_t total = dataStart + data;
        // The section must fit the 32-bit address space beside the rest of the image.
        if (total > 0x7fff0000ull - sectionRva_)
            throw PackError("the resources are too large for a PE image (" + std::to_string(total) +
                            " bytes)");
        dataStart_ = static_cast<std::uint32_t>(dataStart);
        total_ = static_cast<std::uint32_t>(total);
    }

    const std::vector<TypeNode>& types_;
    std::uint32_t sectionRva_;
    std::uint32_t typeTablesStart_ = 0, languageTablesStart_ = 0, dataEntriesStart_ = 0;
    std::uint32_t stringsStart_ = 0, dataStart_ = 0, total_ = 0;

  public:
    std::uint32_t Total() const { return total_; }
};

} // namespace

bool ResourceNameLess(const ResourceName& a, const ResourceName& b) {
    if (a.numeric != b.numeric)
        return !a.numeric;
    if (a.numeric)
        return a.id < b.id;
    const auto folded = [](const std::u16string& text) {
        std::u16string out = text;
        std::transform(out.begin(), out.end(), out.begin(), FoldAscii);
        return out;
    };
    const std::u16string fa = folded(a.text), fb = folded(b.text);
    return fa != fb ? fa < fb : a.text < b.text;
}

ResourceList ReadResourceDirectory(const Bytes& image, const PeHeaders& headers) {
    const DataDirectory directory = headers.Directory(kResourceDirectoryIndex);
    if (directory.address == 0 && directory.size == 0)
        return {};
    const PeSection* section = headers.SectionOfRva(directory.address);
    const auto root = headers.FileOffsetOfRva(directory.address, kTableHeaderSize);
    if (!section || !root)
        Damaged("the resource directory lies outside the image's sections");
    const std::uint64_t limit = std::uint64_t{section->pointerToRawData} +
                                std::min(section->sizeOfRawData, section->MappedSize());
    return DirectoryReader(image, headers, *root, limit).Read();
}

ResourceSectionPlan PlanResourceSection(const ResourceList& resources, std::uint32_t sectionRva) {
    const std::vector<TypeNode> types = GroupSorted(resources);
    for (const TypeNode& type : types) {
        if (type.names.size() > 0xffff)
            throw PackError("too many resources of type " + type.type.Display());
    }
    ResourceSectionPlan plan;
    DirectoryWriter writer(types, sectionRva);
    writer.Write(plan.tables, plan.data);
    plan.size = writer.Total();
    return plan;
}

void WriteResourceSection(const ResourceSectionPlan& plan, ResourceDataWriter& data) {
    OutputSink& sink = data.Sink();
    const std::uint64_t start = sink.Size();
    sink.Append(plan.tables);
    for (const Resource* resource : plan.data) {
        data.Write(*resource);
        sink.AppendZeros(AlignUp(sink.Size() - start, kDataAlignment) - (sink.Size() - start));
    }
}

Bytes BuildResourceDirectory(const ResourceList& resources, std::uint32_t sectionRva) {
    MemorySink sink;
    ResourceDataWriter data(sink, resources);
    WriteResourceSection(PlanResourceSection(resources, sectionRva), data);
    data.Finish();
    return sink.Take();
}
