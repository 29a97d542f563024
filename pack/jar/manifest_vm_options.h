// What `java -jar` takes from the main section of a jar's manifest beyond Main-Class and
// Class-Path, which a launcher that runs the VM itself must be given as VM options.
#pragma once

#include <string>
#include <vector>

struct ManifestVmOptions {
    // The one-word VM options: "--add-opens=java.base/java.lang=ALL-UNNAMED".
    std::vector<std::string> options;
    // One line per option, naming the attribute it comes from.
    std::vector<std::string> summary;
    // Attributes that java -jar acts on and the launcher cannot, and values java -jar ignores.
    std::vector<std::string> warnings;
};

// Add-Opens and Add-Exports (module/package words, each opened or exported to the class path's
// unnamed module) and Enable-Native-Access (ALL-UNNAMED).
ManifestVmOptions ManifestVmOptionsOf(const std::string& manifest);
