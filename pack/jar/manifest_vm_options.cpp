#include "pack/jar/manifest_vm_options.h"

#include "pack/jar/jar_manifest.h"

#include <sstream>

namespace {

// Like java -jar, which opens or exports each module/package word and passes over the others.
void AddPackageOptions(ManifestVmOptions& result, const std::string& manifest,
                       const char* attribute, const char* option) {
    const std::optional<std::string> value = MainManifestAttribute(manifest, attribute);
    if (!value)
        return;
    std::istringstream words(*value);
    for (std::string word; words >> word;) {
        const std::size_t slash = word.find('/');
        if (slash == 0 || slash == std::string::npos || slash + 1 == word.size() ||
            word.find_first_of("/=,", slash + 1) != std::string::npos) {
            result.warnings.push_back("the jar's manifest " + std::string(attribute) + " names '" +
                                      word +
                                      "', which is no module/package; java -jar passes "
                                      "over it, and so does the launcher");
            continue;
        }
        const std::string vmOption = std::string(option) + "=" + word + "=ALL-UNNAMED";
        result.options.push_back(vmOption);
        result.summary.push_back(std::string(attribute) + " " + word + ": " + vmOption);
    }
}

} // namespace

ManifestVmOptions ManifestVmOptionsOf(const std::string& manifest) {
    ManifestVmOptions result;
    AddPackageOptions(result, manifest, "Add-Opens", "--add-opens");
    AddPackageOptions(result, manifest, "Add-Exports", "--add-exports");
    if (const std::optional<std::string> access =
            MainManifestAttribute(manifest, "Enable-Native-Access")) {
        if (*access == "ALL-UNNAMED") {
            result.options.push_back("--enable-native-access=ALL-UNNAMED");
            result.summary.push_back("Enable-Native-Access ALL-UNNAMED: "
                                     "--enable-native-access=ALL-UNNAMED");
        } else {
            result.warnings.push_back("the jar's manifest Enable-Native-Access is '" + *access +
                                      "'; java -jar takes only ALL-UNNAMED, and so does the "
                                      "launcher");
        }
    }
    if (MainManifestAttribute(manifest, "Launcher-Agent-Class"))
        result.warnings.push_back(
            "the jar's manifest names a Launcher-Agent-Class, which java -jar starts before main "
            "and the launcher does not: start the agent from the main class, or load it with "
            "--vm-options -javaagent:JAR (its Premain-Class)");
    if (MainManifestAttribute(manifest, "SplashScreen-Image"))
        result.warnings.push_back(
            "the jar's manifest names a SplashScreen-Image, which only the java command shows: "
            "the launcher shows no splash screen; show one from the main class");
    return result;
}
