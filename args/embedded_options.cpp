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

Result<std::string> GetVmOptionsText() {
    std::uint32_t size = 0;
    const void* data = LoadVmOptionsResource(&size);
    DebugTrace("VM-Options size is %ld\n", static_cast<long>(size));
    // The limit holds for the stored bytes; within it the text is read as UTF-8.
    const std::string utf8 = ResourceTextAsUtf8(data, size);
    const std::optional<std::string> directory = ExecutableDirectory();
    const char* folder = directory ? directory->c_str() : nullptr;
    Result<std::string> text = size >= kVmOptionsSizeLimit || data == nullptr
                                   ? PrepareVmOptionsText(data, size, folder)
                                   : PrepareVmOptionsUtf8(utf8, folder);
    if (text)
        DebugTrace("VMOptions:%s\n", text->c_str());
    return text;
}

Result<std::vector<std::string>> GetVirtualMachineOptions() {
    const Result<std::string> text = GetVmOptionsText();
    if (!text)
        return Result<std::vector<std::string>>(std::vector<std::string>(), {text.GetReport()});
    const std::vector<std::string> pieces = SplitVmOptionsText(text->c_str());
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

Report FolderWithSeparatorReport(const std::string& folder) {
    return ErrorReport(ExitCode::kLaunchFailed,
                       "Error: the folder %s holds the class path separator '%c', so the class "
                       "path entries in it cannot be used.\n",
                       folder.c_str(), kPlatformPaths.pathListSeparator);
}

} // namespace

Status VmOptionsClassPathUsable(int count, char* const* tokens) {
    const std::optional<std::string> directory = ExecutableDirectory();
    const char* folder = directory ? directory->c_str() : nullptr;
    if (!ClassPathValueSplitsFolder(count, tokens, folder, kPlatformPaths.pathListSeparator))
        return {};
    return FolderWithSeparatorReport(folder);
}

Result<std::string> GetClassPathFromResource(const char* home) {
    DebugTrace("GetClasspath from resource\n");
    const Result<CarriedBytes> found = FindClassPathResource();
    const std::uint32_t size = found ? found->size : 0;
    DebugTrace("Class-Path size is %ld\n", static_cast<long>(size));
    if (!found)
        return Result<std::string>(std::string(), {found.GetReport()});
    const void* data = found->data;
    const std::string utf8 = ResourceTextAsUtf8(data, size);
    const std::optional<std::string> directory = ExecutableDirectory();
    const ClassPathExpansion expansion = ExpandClassPathText(
        utf8.data(), utf8.size(), directory ? directory->c_str() : nullptr, home, kPlatformPaths);
    ReportLines notes;
    for (const std::string& entry : expansion.droppedEntries)
        notes.push_back(NoteLine(ReportChannel::kErrorLine,
                                 "Class-Path entry %s left out: the executable's folder is "
                                 "unknown\n",
                                 entry.c_str()));
    if (!expansion.folderWithSeparator.empty())
        return Result<std::string>(FolderWithSeparatorReport(expansion.folderWithSeparator),
                                   std::move(notes));
    Trace("GetClassPathFromResource(): %s\n",
          expansion.text.empty() ? "(null)" : expansion.text.c_str());
    return Result<std::string>(expansion.text, std::move(notes));
}
