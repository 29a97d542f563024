#include "platform/default_java_runtime.h"

#include "platform/posix/machine_root.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace platform {
namespace {

std::optional<std::string> ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> DefaultRuntimeHome(const std::string& root) {
    const std::string defaultJava = root + "/usr/lib/jvm/default-java";
    if (IsFolder(defaultJava))
        return ResolvedPath(defaultJava);
    auto command = ResolvedPath(root + "/etc/alternatives/java");
    constexpr std::string_view kCommandInHome = "/bin/java";
    if (!command || !command->ends_with(kCommandInHome))
        return std::nullopt;
    command->resize(command->size() - kCommandInHome.size());
    return command;
}

// The JAVA_VERSION value of a release file's text, without its quotes; empty when missing.
std::string ReleaseJavaVersion(const std::string& releaseText) {
    std::istringstream lines(releaseText);
    std::string line;
    constexpr std::string_view kKey = "JAVA_VERSION=";
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.starts_with(kKey))
            continue;
        std::string value = line.substr(kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

std::optional<DefaultJavaRuntime> FindDefaultJavaRuntime() {
    auto home = DefaultRuntimeHome(posix::MachineRoot());
    if (!home || home->empty())
        return std::nullopt;
    std::ifstream release(*home + "/release", std::ios::binary);
    if (!release)
        return std::nullopt;
    std::ostringstream text;
    text << release.rdbuf();
    std::string version = ReleaseJavaVersion(text.str());
    if (version.empty())
        return std::nullopt;
    return DefaultJavaRuntime{version, *home};
}

} // namespace platform
