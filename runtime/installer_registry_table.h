// Where the installers of today's Java distributions register their runtimes. One row per
// shape: a new distribution that registers itself is one more row.
#pragma once

struct InstallerRegistryShape {
    const char* distribution;
    // Below HKEY_LOCAL_MACHINE; each subkey of it is one installed version.
    const char* versionsKey;
    // Only subkeys whose name begins so are versions ("zulu-17"); empty: every subkey.
    const char* versionPrefix;
    // The key below the version's subkey that holds the home value; empty: the subkey itself.
    const char* belowVersion;
    // The REG_SZ value that names the runtime's home folder.
    const char* homeValue;
};

inline constexpr InstallerRegistryShape kInstallerRegistryShapes[] = {
    {"JDK installer", "SOFTWARE\\JavaSoft\\JDK", "", "", "JavaHome"},
    {"JRE installer", "SOFTWARE\\JavaSoft\\JRE", "", "", "JavaHome"},
    {"Eclipse Temurin JDK", "SOFTWARE\\Eclipse Adoptium\\JDK", "", "hotspot\\MSI", "Path"},
    {"Eclipse Temurin JRE", "SOFTWARE\\Eclipse Adoptium\\JRE", "", "hotspot\\MSI", "Path"},
    {"Microsoft Build of OpenJDK", "SOFTWARE\\Microsoft\\JDK", "", "hotspot\\MSI", "Path"},
    {"Azul Zulu", "SOFTWARE\\Azul Systems\\Zulu", "zulu-", "", "InstallationPath"},
};
