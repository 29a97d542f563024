#include "runtime/runtime_keys.h"

#include "platform/default_java_runtime.h"
#include "platform/registry.h"
#include "runtime/bounded_path.h"
#include "runtime/jre_home.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

class RegisteredKey : public RuntimeKey {
  public:
    explicit RegisteredKey(platform::OwnedRegistryKey key) : key_(std::move(key)) {}

    std::optional<std::string> ReadValue(const char* valueName) override {
        return ReadRegistryString(key_.Get(), valueName);
    }
    bool OpenVersion(const char* version) override {
        platform::SystemResult<platform::OwnedRegistryKey> opened =
            platform::OpenRegistrySubKey(key_.Get(), version);
        // A failed open replaces the earlier subkey with an empty one, so later reads can't return
        // values of the version opened before.
        versionKey_ = opened ? std::move(opened).Value() : platform::OwnedRegistryKey();
        return static_cast<bool>(versionKey_);
    }
    std::optional<std::string> ReadVersionValue(const char* valueName) override {
        return ReadRegistryString(versionKey_.Get(), valueName);
    }

  private:
    platform::OwnedRegistryKey key_;
    platform::OwnedRegistryKey versionKey_;
};

bool EqualIgnoringAsciiCase(const std::string& a, const char* b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    // Both texts must end together; otherwise "Java" would equal "JavaHome".
    return i == a.size() && b[i] == '\0';
}

// The text as a stored REG_SZ value (terminator included) reads through ReadRegistryString.
std::optional<std::string> ReadStoredText(const std::string& text) {
    // The terminator counts towards the limit: a text of kMaxRuntimePathLength - 1 characters
    // passes, one of kMaxRuntimePathLength does not.
    if (text.size() + 1 > kMaxRuntimePathLength)
        return std::nullopt;
    return text;
}

// The system's default runtime as the public key would hold it: CurrentVersion names its
// version, whose subkey's JavaHome names its home. Registry key names ignore case.
class DefaultRuntimeKey : public RuntimeKey {
  public:
    explicit DefaultRuntimeKey(platform::DefaultJavaRuntime runtime)
        : runtime_(std::move(runtime)) {}

    std::optional<std::string> ReadValue(const char* valueName) override {
        if (!EqualIgnoringAsciiCase("CurrentVersion", valueName))
            return std::nullopt;
        return ReadStoredText(runtime_.version);
    }
    bool OpenVersion(const char* version) override {
        // An empty name opens the key itself again, as a registry does.
        opened_ = version[0] == '\0'                                  ? Opened::kKeyItself
                  : EqualIgnoringAsciiCase(runtime_.version, version) ? Opened::kVersion
                                                                      : Opened::kNothing;
        return opened_ != Opened::kNothing;
    }
    std::optional<std::string> ReadVersionValue(const char* valueName) override {
        // After an empty version name the reads fall on the key itself, so "CurrentVersion" gives
        // the version while "JavaHome" gives nothing.
        if (opened_ == Opened::kKeyItself)
            return ReadValue(valueName);
        if (opened_ != Opened::kVersion || !EqualIgnoringAsciiCase("JavaHome", valueName))
            return std::nullopt;
        return ReadStoredText(runtime_.home);
    }

  private:
    enum class Opened { kNothing, kKeyItself, kVersion };
    platform::DefaultJavaRuntime runtime_;
    // Until OpenVersion succeeds, ReadVersionValue finds nothing; a failed open returns to this
    // state.
    Opened opened_ = Opened::kNothing;
};

} // namespace

std::unique_ptr<RuntimeKey> OpenRuntimeKey(const char* keyName) {
    platform::SystemResult<platform::OwnedRegistryKey> key =
        platform::OpenMachineRegistryKey(keyName);
    // A registered key always comes before the system's default runtime, even if the versions
    // under it turn out to be unusable.
    if (key)
        return std::make_unique<RegisteredKey>(std::move(key).Value());
    // Looked for only when the public key is asked for and missing.
    if (std::strcmp(keyName, kPublicJreKey) == 0)
        if (auto runtime = platform::FindDefaultJavaRuntime())
            return std::make_unique<DefaultRuntimeKey>(std::move(*runtime));
    // Null is the ordinary answer for a key that could not be opened, so callers must test for it
    // before reading.
    return nullptr;
}
