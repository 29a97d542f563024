// The runtime keys as the runtime search reads them: registered keys, and the system's default
// runtime standing in for an unregistered public key.
#include "runtime/runtime_keys.h"
#include "tests/unit/runtime/machine_root_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakerKey = "SOFTWARE\\Corvane Ltd.\\Java Runtime Environment";

class RuntimeKeys : public MachineRootTest {
  protected:
    // A runtime at <root>/opt/jdk made the system's default.
    fs::path DefaultRuntime(const std::string& release) {
        const fs::path home = root / "opt" / "jdk";
        fs::create_directories(home);
        std::ofstream(home / "release", std::ios::binary) << release;
        fs::create_directories(root / "usr" / "lib" / "jvm");
        fs::create_symlink(home, root / "usr" / "lib" / "jvm" / "default-java");
        return fs::canonical(home);
    }
    static std::string Read(RuntimeKey& key, const char* name, bool ofVersion) {
        const std::optional<std::string> read =
            ofVersion ? key.ReadVersionValue(name) : key.ReadValue(name);
        return read.value_or("(none)");
    }
};

TEST_F(RuntimeKeys, DefaultRuntimeStandsInForAnUnregisteredPublicKey) {
    const fs::path home = DefaultRuntime("IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"17.0.2\"\n");
    const std::unique_ptr<RuntimeKey> key = OpenRuntimeKey(kPublicJreKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Read(*key, "CurrentVersion", false), "17.0.2");
    EXPECT_FALSE(key->OpenVersion("11"));
    ASSERT_TRUE(key->OpenVersion("17.0.2"));
    EXPECT_EQ(Read(*key, "JavaHome", true), home.string());
    EXPECT_EQ(Read(*key, "MicroVersion", true), "(none)");
    // An empty subkey name opens the key itself again, which holds no JavaHome.
    ASSERT_TRUE(key->OpenVersion(""));
    EXPECT_EQ(Read(*key, "JavaHome", true), "(none)");
    EXPECT_EQ(Read(*key, "CurrentVersion", true), "17.0.2");
}

TEST_F(RuntimeKeys, DefaultRuntimeStandsInForThePublicKeyOnly) {
    DefaultRuntime("JAVA_VERSION=\"17\"\n");
    EXPECT_EQ(OpenRuntimeKey(kMakerKey), nullptr);
}

TEST_F(RuntimeKeys, RegisteredPublicKeyWinsOverTheDefaultRuntime) {
    DefaultRuntime("JAVA_VERSION=\"17\"\n");
    Registry("[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment]\n"
             "\"CurrentVersion\"=\"1.8\"\n\n"
             "[HKEY_LOCAL_MACHINE\\Software\\JavaSoft\\Java Runtime Environment\\1.8]\n"
             "\"JavaHome\"=\"/opt/registered\"\n");
    const std::unique_ptr<RuntimeKey> key = OpenRuntimeKey(kPublicJreKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Read(*key, "CurrentVersion", false), "1.8");
    ASSERT_TRUE(key->OpenVersion("1.8"));
    EXPECT_EQ(Read(*key, "JavaHome", true), "/opt/registered");
}

TEST_F(RuntimeKeys, NoDefaultRuntimeWithoutAVersionInItsReleaseFile) {
    DefaultRuntime("IMPLEMENTOR=\"x\"\n");
    EXPECT_EQ(OpenRuntimeKey(kPublicJreKey), nullptr);
}

} // namespace
