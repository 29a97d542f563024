// The public Java runtime of a POSIX system when the registry file registers none: the runtime
// that the system's Java packages made the default.
#pragma once

#include <optional>
#include <string>

namespace platform::posix {

struct DefaultJavaRuntime {
    std::string version; // JAVA_VERSION of the runtime's release file
    std::string home;    // the resolved home folder
};

// Looks at <root>/usr/lib/jvm/default-java, else at the runtime that holds the java command of
// <root>/etc/alternatives/java. Nothing when neither leads to a runtime with a release file.
std::optional<DefaultJavaRuntime> FindDefaultJavaRuntime(const std::string& root);

// The JAVA_VERSION value of a release file's text, without its quotes; empty when missing.
std::string ReleaseJavaVersion(const std::string& releaseText);

} // namespace platform::posix
