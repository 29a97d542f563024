// Which main class a packed launcher names: the one asked for, else the one the jar's manifest
// names, and whether the jar holds it.
#pragma once

#include "pack/jar/jar_archive.h"

#include <optional>
#include <string>
#include <vector>

struct MainClassChoice {
    std::optional<std::string> name; // none: the launcher keeps the MAIN-CLASS it carries
    std::vector<std::string> warnings;
};

// asked: --main-class; jar: the archive given with --jar (null when none), named jarName in
// messages. Throws PackError when a jar is given but neither names a main class.
MainClassChoice ChooseMainClass(const std::optional<std::string>& asked, const JarArchive* jar,
                                const std::string& jarName);

// True when the jar holds the class file of a main class in dotted (or slashed) form, also
// as a version of a multi-release jar.
bool JarHoldsClass(const JarArchive& jar, const std::string& mainClass);
