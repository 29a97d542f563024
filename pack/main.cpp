// wendmoor-pack: turns a copy of a launcher into one application's launcher.
#include "pack/compose_resources.h"
#include "pack/file_io.h"
#include "pack/launcher_format.h"
#include "pack/output_file.h"
#include "pack/options/pack_options.h"
#include "pack/pack_summary.h"
#include "pack/resource_listing.h"
#include "pack/pack_version.h"
#include "platform/arguments.h"
#include "platform/whole_file.h"

#include <cstdio>
#include <string>

namespace {

void PrintLines(const char* label, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        std::fprintf(stderr, "wendmoor-pack: %s: %s\n", label, line.c_str());
}

int Pack(PackRequest& request) {
    const std::size_t expected = request.list ? 1 : 2;
    if (request.positional.size() != expected)
        throw PackError(request.list ? "--list takes one LAUNCHER"
                                     : "LAUNCHER and OUTPUT are required");
    const std::string& launcher = request.positional[0];
    std::unique_ptr<LauncherImage> image = OpenLauncherImage(ReadWholeFile(launcher));
    if (!image->CarriesLauncherMark())
        throw PackError(launcher + " is not a Wendmoor launcher (it lacks the launcher mark); "
                                   "pack a copy of Wendmoor_d.exe, Wendmoor.exe or Wendmoor_d");
    if (request.list) {
        // Status 1, as grep's "nothing found": the launcher is fine, it carries nothing.
        if (!image->CarriesCatalogue()) {
            std::fprintf(stderr,
                         "wendmoor-pack: %s: this launcher carries no application resources "
                         "(was it stripped after packing?)\n",
                         launcher.c_str());
            return 1;
        }
        // Standard output keeps one resource a line for scripts; the kind is for the reader.
        std::fprintf(stderr, "wendmoor-pack: %s: %s\n", launcher.c_str(), image->FormatName());
        std::fputs(ResourceListing(image->Resources()).c_str(), stdout);
        return 0;
    }
    const std::string& output = request.positional[1];
    RequireRegularFileOrNothing(output);
    // Also through a link or a second name: LAUNCHER is never changed.
    if (platform::SameFile(launcher.c_str(), output.c_str()))
        throw PackError("OUTPUT " + output + " is the same file as LAUNCHER " + launcher +
                        "; the packer never changes LAUNCHER: name another OUTPUT");
    ComposedResources composed = ComposeResources(request, *image);
    PrintLines("warning", composed.warnings);
    PrintLines("note", composed.notes);
    OutputFile file(output, launcher);
    const WrittenImage written = image->WriteTo(composed.resources, file);
    // The inputs left in their files must still be as they were when their checks were made.
    for (const Resource& resource : composed.resources)
        if (resource.stored)
            resource.stored->file->RequireUnchanged();
    file.Commit();
    for (Resource& resource : composed.resources)
        if (resource.payloadDigest && written.payloadDigest)
            resource.bytes.assign(written.payloadDigest->begin(), written.payloadDigest->end());
    if (request.summary)
        std::fputs(
            PackSummary(output, image->FormatName(), written.size, composed.resources).c_str(),
            stdout);
    if (request.summary)
        for (const std::string& line : composed.summary)
            std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace

int Main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(UsageText().c_str(), stderr);
        return 2;
    }
    try {
        PackRequest request = ParseCommandLine(argc, argv);
        if (request.help) {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (request.showVersion) {
            std::printf("wendmoor-pack %s\n", kPackerVersion);
            return 0;
        }
        return Pack(request);
    } catch (const PackError& error) {
        std::fprintf(stderr, "wendmoor-pack: %s\n", error.what());
        return 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "wendmoor-pack: out of memory\n");
        return 2;
    }
}

// On Windows the texts come from the UTF-16 command line, so that they are written as UTF-8
// whatever the code page of the machine the packer runs on.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Main(argc, platform::Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
    return Main(argc, argv);
}
#endif
