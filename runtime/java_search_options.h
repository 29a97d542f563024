// What the packer chose for the runtime search, beyond the search every launcher makes. A
// launcher packed without these settings holds the defaults and searches as it always did.
#pragma once

#include "runtime/java_version.h"

#include <optional>
#include <string>

struct JavaSearchOptions {
    // After the private runtime and the registered keys: the installers' keys, JAVA_HOME, PATH
    // and the system's runtime folders.
    bool findInstalledJava = false;
    // Every candidate's release file must name a feature version in this range.
    std::optional<JavaVersionRange> versionRange;
    // Shown with the no-runtime message: the vendor's words and where to get a runtime.
    std::string noJavaMessage;
    std::string downloadUrl;
    // VM options from <base name>.vmoptions beside the executable.
    bool optionsFile = false;
};
