#include "pack/pe/version_info.h"

#include "pack/launcher_format.h"
#include "pack/pe/utf8.h"

#include <algorithm>
#include <string_view>

namespace {

// The standard string fields of a version resource, in the order they are written.
constexpr const char* kFields[] = {"Comments",        "CompanyName",      "FileDescription",
                                   "FileVersion",     "InternalName",     "LegalCopyright",
                                   "LegalTrademarks", "OriginalFilename", "PrivateBuild",
                                   "ProductName",     "ProductVersion",   "SpecialBuild"};
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedStructVersion = 0x00010000;
constexpr std::uint32_t kFileFlagsMask = 0x3F;
// Windows shows PrivateBuild and SpecialBuild only for a file whose flags say it is one.
constexpr std::uint32_t kPrivateBuildFlag = 0x08;
constexpr std::uint32_t kSpecialBuildFlag = 0x20;
constexpr std::uint32_t kOsWindowsNt = 0x00040004;
constexpr std::uint32_t kFileTypeApplication = 1;
constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint16_t kUnicodeCodePage = 1200;
constexpr std::uint16_t kBinaryValue = 0;
constexpr std::uint16_t kTextValue = 1;
constexpr std::uint16_t kFixedInfoSize = 52;

void AppendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void AppendU32(Bytes& out, std::uint32_t value) {
    AppendU16(out, static_cast<std::uint16_t>(value));
    AppendU16(out, static_cast<std::uint16_t>(value >> 16));
}

void AppendText(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text)
        AppendU16(out, unit);
    AppendU16(out, 0);
}

// Every block and value starts on a 32-bit boundary of the resource.
void Align(Bytes& out) {
    out.resize(AlignUp(out.size(), 4), 0);
}

// Starts a block (wLength, wValueLength, wType, key); EndBlock fills in its length.
std::size_t BeginBlock(Bytes& out, std::string_view key, std::uint16_t valueLength,
                       std::uint16_t type) {
    Align(out);
    const std::size_t start = out.size();
    AppendU16(out, 0);
    AppendU16(out, valueLength);
    AppendU16(out, type);
    AppendText(out, std::u16string(key.begin(), key.end()));
    Align(out);
    return start;
}

void EndBlock(Bytes& out, std::size_t start) {
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF)
        throw PackError("the version information is larger than the 64 KiB a block can hold");
    WriteU16(out, start, static_cast<std::uint16_t>(length));
}

std::u16string RequireUtf8(const std::string& field, const std::string& value) {
    auto text = Utf8ToUtf16(value);
    if (!text)
        throw PackError("--version-info " + field + ": the value is not UTF-8 text");
    if (text->find(u'\0') != std::u16string::npos)
        throw PackError("--version-info " + field + ": the value holds a NUL character");
    return *text;
}

// The field's place in kFields, or the size of kFields for a field that is not there.
std::size_t FieldRank(const std::string& field) {
    return static_cast<std::size_t>(
        std::find_if(std::begin(kFields), std::end(kFields),
                     [&field](const char* known) { return field == known; }) -
        std::begin(kFields));
}

std::string KnownFields() {
    std::string list;
    for (const char* field : kFields)
        list += std::string(list.empty() ? "" : ", ") + field;
    return list;
}

} // namespace

std::span<const char* const> VersionInfoFields() {
    return kFields;
}

FixedVersion ParseFixedVersion(const std::string& field, const std::string& text) {
    const PackError bad(field + " '" + text +
                        "' does not start with a version number such as 1.2.3.4 (at most four "
                        "numbers of 0 to 65535)");
    std::uint32_t parts[4] = {};
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t digits = text.find_first_not_of("0123456789", at);
        const std::size_t end = digits == std::string::npos ? text.size() : digits;
        if (end == at || end - at > 5)
            throw bad;
        parts[part] = static_cast<std::uint32_t>(std::stoul(text.substr(at, end - at)));
        if (parts[part] > 0xFFFF)
            throw bad;
        at = end;
        if (at == text.size() || text[at] != '.' || part == 3)
            break;
        ++at;
    }
    if (at < text.size() && (text[at] == '.' || (text[at] >= '0' && text[at] <= '9')))
        throw bad;
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

Bytes BuildVersionInfo(const std::vector<std::pair<std::string, std::string>>& fields) {
    // The strings in the order of kFields, each at most once.
    std::vector<std::pair<std::string, std::u16string>> strings;
    std::vector<std::size_t> ranks;
    for (const auto& [field, value] : fields) {
        const std::size_t rank = FieldRank(field);
        if (rank == std::size(kFields))
            throw PackError("--version-info: unknown field '" + field + "' (" + KnownFields() +
                            ")");
        if (std::find(ranks.begin(), ranks.end(), rank) != ranks.end())
            throw PackError("--version-info " + field + " is given twice; only one can count");
        const auto at = std::upper_bound(ranks.begin(), ranks.end(), rank) - ranks.begin();
        ranks.insert(ranks.begin() + at, rank);
        strings.emplace(strings.begin() + at, field, RequireUtf8(field, value));
    }
    FixedVersion fileVersion, productVersion;
    std::uint32_t fileFlags = 0;
    for (const auto& [field, value] : fields) {
        if (field == "FileVersion")
            fileVersion = ParseFixedVersion(field, value);
        else if (field == "ProductVersion")
            productVersion = ParseFixedVersion(field, value);
        else if (field == "PrivateBuild")
            fileFlags |= kPrivateBuildFlag;
        else if (field == "SpecialBuild")
            fileFlags |= kSpecialBuildFlag;
    }

    Bytes out;
    const std::size_t root = BeginBlock(out, "VS_VERSION_INFO", kFixedInfoSize, kBinaryValue);
    for (std::uint32_t value :
         {kFixedSignature, kFixedStructVersion, fileVersion.high, fileVersion.low,
          productVersion.high, productVersion.low, kFileFlagsMask, fileFlags, kOsWindowsNt,
          kFileTypeApplication, 0u, 0u, 0u})
        AppendU32(out, value);
    if (!strings.empty()) {
        const std::size_t fileInfo = BeginBlock(out, "StringFileInfo", 0, kTextValue);
        const std::size_t table = BeginBlock(out, "040904B0", 0, kTextValue);
        for (const auto& [field, value] : strings) {
            if (value.size() + 1 > 0xFFFF)
                throw PackError("--version-info " + field + ": the value is too long");
            const std::size_t entry =
                BeginBlock(out, field, static_cast<std::uint16_t>(value.size() + 1), kTextValue);
            AppendText(out, value);
            EndBlock(out, entry);
        }
        EndBlock(out, table);
        EndBlock(out, fileInfo);
    }
    const std::size_t varInfo = BeginBlock(out, "VarFileInfo", 0, kTextValue);
    const std::size_t translation = BeginBlock(out, "Translation", 4, kBinaryValue);
    AppendU16(out, kEnglishUs);
    AppendU16(out, kUnicodeCodePage);
    EndBlock(out, translation);
    EndBlock(out, varInfo);
    EndBlock(out, root);
    return out;
}

void CheckApplicationManifest(const Bytes& manifest) {
    std::string_view text(reinterpret_cast<const char*>(manifest.data()), manifest.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!Utf8ToUtf16(text))
        throw PackError("--manifest: the file is not UTF-8 text, so Windows cannot read it as a "
                        "manifest");
    if (text.find("<assembly") == std::string_view::npos ||
        text.find("urn:schemas-microsoft-com:asm.v1") == std::string_view::npos)
        throw PackError("--manifest: the file holds no <assembly> element of the "
                        "urn:schemas-microsoft-com:asm.v1 schema, so it is no application "
                        "manifest");
}
