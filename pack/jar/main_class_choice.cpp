#include "pack/jar/main_class_choice.h"

#include "pack/catalogue_rules.h"
#include "pack/jar/jar_manifest.h"
#include "pack/launcher_format.h"

#include <algorithm>

bool JarHoldsClass(const JarArchive& jar, const std::string& mainClass) {
    std::string path = mainClass;
    std::replace(path.begin(), path.end(), '.', '/');
    path += ".class";
    const std::string versions = "META-INF/versions/";
    return std::any_of(jar.Entries().begin(), jar.Entries().end(), [&](const JarEntry& entry) {
        if (entry.name == path)
            return true;
        if (!entry.name.starts_with(versions) || !entry.name.ends_with("/" + path))
            return false;
        const std::string version = entry.name.substr(
            versions.size(), entry.name.size() - versions.size() - path.size() - 1);
        return !version.empty() && version.find_first_not_of("0123456789") == std::string::npos;
    });
}

MainClassChoice ChooseMainClass(const std::optional<std::string>& asked, const JarArchive* jar,
                                const std::string& jarName) {
    MainClassChoice choice{asked, {}};
    if (!jar)
        return choice;
    std::optional<std::string> named;
    if (const auto manifest = ReadJarManifest(*jar))
        named = MainManifestAttribute(*manifest, "Main-Class");
    if (named && named->empty())
        named.reset();
    if (!asked && !named)
        throw PackError("no main class: " + jarName +
                        " names no Main-Class in its manifest; give --main-class NAME");
    if (asked && named && *asked != *named)
        choice.warnings.push_back("--main-class " + *asked + " differs from the Main-Class " +
                                  *named + " of " + jarName + "'s manifest; " + *asked +
                                  " is used");
    if (!asked) {
        CheckLauncherLimit("MAIN-CLASS", named->size());
        choice.name = named;
    }
    if (!JarHoldsClass(*jar, *choice.name))
        choice.warnings.push_back(*choice.name + " is not in " + jarName +
                                  "; the launcher expects it on the class path (CLASS-PATH or a "
                                  "-cp option)");
    return choice;
}
