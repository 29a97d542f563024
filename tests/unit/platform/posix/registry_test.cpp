// The registry stand-in as the runtime search opens it: each key opened on the machine reads the
// machine root's registry file as it is at that moment.
#include "platform/registry.h"
#include "tests/unit/runtime/machine_root_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

constexpr const char* kKey = "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment";

std::string Section(const char* version) {
    return std::string("[HKEY_LOCAL_MACHINE\\") + kKey + "]\n\"CurrentVersion\"=\"" + version +
           "\"\n";
}

// The CurrentVersion of kKey, opened anew.
std::string CurrentVersion() {
    const auto key = platform::OpenMachineRegistryKey(kKey);
    if (!key)
        return "(no key)";
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    if (!platform::QueryRegistryValueData(key->Get(), "CurrentVersion", buffer, &size))
        return "(no value)";
    return std::string(buffer, strnlen(buffer, size));
}

using MachineRegistry = MachineRootTest;

// A process that reads the registry, then sees the file rewritten, removed or laid out anew at
// the same path (as test cases that name their root alike do), reads what is there now.
TEST_F(MachineRegistry, EachKeyOpenedReadsTheFileAsItIsNow) {
    enum class Change { kRewrite, kRemoveFile, kSameRootAnew, kOtherRoot };
    struct Step {
        const char* what;
        Change change;
        const char* version; // null: no registry file
        std::string read;
    };
    const Step steps[] = {
        {"first file", Change::kRewrite, "1.8", "1.8"},
        {"file rewritten", Change::kRewrite, "11", "11"},
        {"file removed", Change::kRemoveFile, nullptr, "(no key)"},
        {"root laid out anew at the same path", Change::kSameRootAnew, "17", "17"},
        {"another root", Change::kOtherRoot, "21", "21"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change == Change::kSameRootAnew) {
            std::filesystem::remove_all(root);
            std::filesystem::create_directories(root / "etc" / "wendmoor");
        } else if (step.change == Change::kOtherRoot) {
            MakeFreshRoot();
        } else if (step.change == Change::kRemoveFile) {
            std::filesystem::remove(root / "etc" / "wendmoor" / "registry.reg");
        }
        if (step.version)
            Registry(Section(step.version));
        EXPECT_EQ(CurrentVersion(), step.read);
    }
}

} // namespace
