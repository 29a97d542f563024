#include "payload/resource_catalogue.h"

#include "core/diagnostics.h"
#include "formats/catalogue_types.h"
#include "platform/ansi_text.h"
#include "payload/own_resource.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kUtf8Marker = "UTF-8";

const void* LoadResource(const CatalogueType& type, const char* name, std::uint32_t* size,
                         platform::OwnResource* found = nullptr) {
    const std::string typeName(type.type);
    platform::OwnResource resource = FindCarriedResource(typeName.c_str(), name);
    if (found)
        *found = resource;
    *size = 0;
    if (resource.data == nullptr)
        return nullptr;
    *size = resource.size;
    return resource.data;
}

const void* LoadResource(const CatalogueType& type, std::uint32_t* size,
                         platform::OwnResource* found = nullptr) {
    return LoadResource(type, ResourceIdName(type).c_str(), size, found);
}

constexpr const CatalogueType& kClasses = CatalogueTypeNamed("CLASSES");
constexpr const CatalogueType& kMainClass = CatalogueTypeNamed("MAIN-CLASS");
constexpr const CatalogueType& kClassPath = CatalogueTypeNamed("CLASS-PATH");
constexpr const CatalogueType& kVmOptions = CatalogueTypeNamed("VM-OPTIONS");
constexpr const CatalogueType& kMd5Sum = CatalogueTypeNamed("MD5-SUM");
constexpr const CatalogueType& kUpdatePath = CatalogueTypeNamed("UPDATE-PATH");
constexpr const CatalogueType& kTextEncoding = CatalogueTypeNamed("TEXT-ENCODING");

} // namespace

bool ResourceTextsAreUtf8() {
    static const bool marked = [] {
        const std::string type(kTextEncoding.type);
        const platform::OwnResource marker =
            FindCarriedResource(type.c_str(), ResourceIdName(kTextEncoding).c_str());
        const std::size_t length = std::strlen(kUtf8Marker);
        return marker.data != nullptr && marker.size >= length &&
               std::memcmp(marker.data, kUtf8Marker, length) == 0 &&
               (marker.size == length || static_cast<const char*>(marker.data)[length] == '\0');
    }();
    return marked;
}

std::string ResourceTextAsUtf8(const void* data, std::uint32_t size) {
    if (data == nullptr)
        return {};
    const char* bytes = static_cast<const char*>(data);
    const void* nul = std::memchr(bytes, '\0', size);
    const std::string text(bytes, nul ? static_cast<const char*>(nul) - bytes : size);
    return ResourceTextsAreUtf8() ? text : platform::AnsiToUtf8(text);
}

namespace {

// The bytes a reader returns: null, with its line printed, for a missing resource.
const void* DataOrPrinted(const Result<CarriedBytes>& found, std::uint32_t* size) {
    PrintReportsOf(found);
    *size = found ? found->size : 0;
    return found ? found->data : nullptr;
}

// The resource (id null: its only one), or the line that says it is missing.
Result<CarriedBytes> FoundOr(const CatalogueType& type, const char* id, Report missingLine) {
    CarriedBytes found;
    found.data = id ? LoadResource(type, id, &found.size) : LoadResource(type, &found.size);
    if (found.data == nullptr)
        return missingLine;
    return found;
}

} // namespace

// Fixed output: the lines of missing resources.
Result<CarriedBytes> FindClassesResource(const char* id) {
    return FoundOr(kClasses, id,
                   NoteLine(ReportChannel::kErrorLine,
                            "Unable to load CLASSES Resource %s (Resource not found)\n", id));
}

Result<CarriedBytes> FindMd5SumResource() {
    return FoundOr(kMd5Sum, nullptr,
                   NoteLine(ReportChannel::kErrorNotice,
                            "Unable to load MD5-SUM Resource (Resource not found)\n"));
}

Result<CarriedBytes> FindClassPathResource() {
    return FoundOr(kClassPath, nullptr,
                   NoteLine(ReportChannel::kErrorNotice,
                            "Unable to load CLASS-PATH Resource (Resource not found)\n"));
}

const void* LoadClassesResource(const char* id, std::uint32_t* size) {
    return DataOrPrinted(FindClassesResource(id), size);
}

const void* LoadMainClassResource(std::uint32_t* size) {
    const void* data = LoadResource(kMainClass, size);
    if (!data)
        PrintError("Unable to load MAIN-CLASS Resource (Resource not found)\n");
    return data;
}

const void* LoadClassPathResource(std::uint32_t* size) {
    return DataOrPrinted(FindClassPathResource(), size);
}

const void* LoadVmOptionsResource(std::uint32_t* size) {
    platform::OwnResource found;
    const void* data = LoadResource(kVmOptions, size, &found);
    Trace("Found VM-OPTIONS resource 0x%04X\n", static_cast<unsigned>(found.handle & 0xFFFFFFFFu));
    return data;
}

const void* LoadMd5SumResource(std::uint32_t* size) {
    return DataOrPrinted(FindMd5SumResource(), size);
}

const void* LoadUpdatePathResource(std::uint32_t* size) {
    return LoadResource(kUpdatePath, size);
}

Result<std::optional<std::string>> GetMainClassFromResource() {
    std::uint32_t size = 0;
    const void* data = LoadMainClassResource(&size);
    DebugTrace("MainClass size is %ld\n", static_cast<long>(size));
    if (size >= kResourceTextLimit)
        return Report{
            .text = FormatReportText("MainClass name too long (%d)\n", static_cast<int>(size)),
            .endsLaunch = false,
            .channel = ReportChannel::kErrorLine};
    if (!data)
        return std::optional<std::string>();
    return std::optional<std::string>(ResourceTextAsUtf8(data, size));
}

std::optional<std::string> GetUpdatePath() {
    std::uint32_t size = 0;
    const void* data = LoadUpdatePathResource(&size);
    if (size >= kResourceTextLimit) {
        Trace("UpdatePath name too long (%d)\n", static_cast<int>(size));
        return std::nullopt;
    }
    if (!data)
        return std::nullopt;
    return ResourceTextAsUtf8(data, size);
}
