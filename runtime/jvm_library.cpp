#include "runtime/jvm_library.h"

#include "core/diagnostics.h"
#include "core/path_names.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "runtime/library_bitness.h"

#include <cstring>
#include <string>

namespace {

// The runtime's library folder: two levels above the VM library (<home>\bin\<vm>\jvm.dll).
std::string DependencyFolder(const char* jvmPath) {
    return AncestorFolder(jvmPath, 2).value_or(std::string());
}

} // namespace

namespace {

// Like the loader's own failures: in the windowed build's box only where standard error goes
// nowhere.
Report FatalLine(std::string text) {
    return Report{.text = std::move(text),
                  .exitCode = ExitCode::kVmLibraryUnusable,
                  .channel = ReportChannel::kFatalLine};
}

} // namespace

Status BindJvmLibrary(const char* jvmPath, JvmEntryPoints* entryPoints) {
    DebugTrace("JVM path is %s\n", jvmPath);
    // A library of the other bitness cannot load; the loader would only say that it failed.
    const LibraryBitness bitness = ReadLibraryBitness(jvmPath);
    if (bitness != LibraryBitness::Unknown && bitness != kLauncherBitness)
        return ErrorReport(ExitCode::kVmLibraryUnusable,
                           "Error: %s is a %s library; this launcher is %s: %s.\n", jvmPath,
                           BitnessText(bitness), BitnessText(kLauncherBitness),
                           OtherBitnessAdvice(bitness).c_str());
    platform::SystemResult<platform::OwnedLibrary> loaded =
        platform::OpenVmLibrary(jvmPath, DependencyFolder(jvmPath).c_str());
    if (!loaded) {
        DebugTrace("Loading %s failed: %s\n", jvmPath,
                   platform::DescribeSystemFailure(loaded.Failure()).c_str());
        return FatalLine(std::string("Error loading: ") + jvmPath + "\n");
    }
    // Never freed: the VM lives in this library until the process ends.
    const platform::LibraryHandle library = loaded->Release();
    entryPoints->createJavaVm = reinterpret_cast<CreateJavaVmFunction>(
        platform::FindLibrarySymbol(library, "JNI_CreateJavaVM"));
    entryPoints->getDefaultJavaVmInitArgs = reinterpret_cast<GetDefaultJavaVmInitArgsFunction>(
        platform::FindLibrarySymbol(library, "JNI_GetDefaultJavaVMInitArgs"));
    entryPoints->getCreatedJavaVms = reinterpret_cast<GetCreatedJavaVmsFunction>(
        platform::FindLibrarySymbol(library, "JNI_GetCreatedJavaVMs"));
    if (entryPoints->createJavaVm == nullptr || entryPoints->getDefaultJavaVmInitArgs == nullptr ||
        entryPoints->getCreatedJavaVms == nullptr)
        return FatalLine(std::string("Error: can't find JNI interfaces in: ") + jvmPath + "\n");
    return {};
}
