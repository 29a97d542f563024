// A machine root of the test's own (WENDMOOR_SYSROOT) with a registry file in it, so that the
// runtime search reads only the places a test lays out, never those of the machine it runs on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

// Sets (or, with no value, unsets) an environment variable for its lifetime and then gives it
// back the value it had.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvironmentValue() { Set(old_); }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

class MachineRootTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeFreshRoot(); }
    void TearDown() override { std::filesystem::remove_all(root); }

    // An empty root in a folder no earlier root of this process used, holding etc/wendmoor; a
    // table test takes one for each case.
    void MakeFreshRoot() {
        if (!root.empty())
            std::filesystem::remove_all(root);
        root = std::filesystem::temp_directory_path() /
               ("wendmoor-machine-root-" + std::to_string(getpid()) + "-" +
                std::to_string(rootsMade_++));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "etc" / "wendmoor");
        setenv("WENDMOOR_SYSROOT", root.c_str(), 1);
    }

    // Writes the root's registry file: body in the registry editor's text format.
    void Registry(const std::string& body) {
        std::ofstream(root / "etc" / "wendmoor" / "registry.reg", std::ios::binary)
            << "REGEDIT4\n\n" + body;
    }

    std::filesystem::path root;

  private:
    EnvironmentValue sysroot_{"WENDMOOR_SYSROOT", std::nullopt};
    static inline int rootsMade_ = 0;
};
