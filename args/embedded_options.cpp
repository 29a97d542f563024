#include "args/embedded_options.h"

#include "args/text_formats.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/path_conventions.h"
#include "payload/resource_catalogue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

char* GetVmOptionsText() {
    std::uint32_t size = 0;
    const void* data = LoadVmOptionsResource(&size);
    DebugTrace("VM-Options size is %ld\n", static_cast<long>(size));
    // The limit holds for the stored bytes; within it the text is read as UTF-8.
    const std::string utf8 = ResourceTextAsUtf8(data, size);
    const std::optional<std::string> directory = ExecutableDirectory();
    const char* folder = directory ? directory->c_str() : nullptr;
    char* text = size >= kVmOptionsSizeLimit || data == nullptr
                     ? PrepareVmOptionsText(data, size, folder)
                     : PrepareVmOptionsUtf8(utf8, folder);
    if (text == nullptr)
        return nullptr;
    DebugTrace("VMOptions:%s\n", text);
    return text;
}

std::vector<std::string> GetVirtualMachineOptions() {
    char* text = GetVmOptionsText();
    if (text == nullptr)
        return {};
    const std::vector<std::string> pieces = SplitVmOptionsText(text);
    std::free(text);
    std::vector<std::string> decoded;
    for (const std::string& piece : pieces) {
        Trace("GetVirtualMachineOptions Token %s\n", piece.c_str());
        char* token = UnescapeToken(piece.c_str());
        decoded.emplace_back(token);
        std::free(token);
    }
    return decoded;
}

namespace {

void ReportFolderWithSeparator(const std::string& folder) {
    ReportError("Error: the folder %s holds the class path separator '%c', so the class path "
                "entries in it cannot be used.\n",
                folder.c_str(), kPlatformPaths.pathListSeparator);
}

} // namespace

bool VmOptionsClassPathUsable(int count, char* const* tokens) {
    const std::optional<std::string> directory = ExecutableDirectory();
    const char* folder = directory ? directory->c_str() : nullptr;
    if (!ClassPathValueSplitsFolder(count, tokens, folder, kPlatformPaths.pathListSeparator))
        return true;
    ReportFolderWithSeparator(folder);
    return false;
}

bool GetClassPathFromResource(const char* home, std::string* text) {
    text->clear();
    DebugTrace("GetClasspath from resource\n");
    std::uint32_t size = 0;
    const void* data = LoadClassPathResource(&size);
    DebugTrace("Class-Path size is %ld\n", static_cast<long>(size));
    if (data == nullptr)
        return true;
    const std::string utf8 = ResourceTextAsUtf8(data, size);
    const std::optional<std::string> directory = ExecutableDirectory();
    const ClassPathExpansion expansion = ExpandClassPathText(
        utf8.data(), utf8.size(), directory ? directory->c_str() : nullptr, home, kPlatformPaths);
    for (const std::string& entry : expansion.droppedEntries)
        PrintError("Class-Path entry %s left out: the executable's folder is unknown\n",
                   entry.c_str());
    if (!expansion.folderWithSeparator.empty()) {
        ReportFolderWithSeparator(expansion.folderWithSeparator);
        return false;
    }
    *text = expansion.text;
    Trace("GetClassPathFromResource(): %s\n", text->empty() ? "(null)" : text->c_str());
    return true;
}
