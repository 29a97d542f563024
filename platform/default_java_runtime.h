// The Java runtime that the system itself names as its default, where the system has such a
// notion: on POSIX the runtime that the system's Java packages made the default; Windows has
// none (its runtimes register themselves in the registry).
#pragma once

#include <optional>
#include <string>

namespace platform {

struct DefaultJavaRuntime {
    std::string version; // JAVA_VERSION of the runtime's release file
    std::string home;    // the resolved home folder
};

// POSIX: <root>/usr/lib/jvm/default-java, else the runtime that holds the java command of
// <root>/etc/alternatives/java (<root> is WENDMOOR_SYSROOT or "/"). Nothing when neither leads
// to a runtime whose release file names its version; always nothing on Windows.
std::optional<DefaultJavaRuntime> FindDefaultJavaRuntime();

} // namespace platform
