// The version information (RT_VERSION) that the Windows shell, the Task Manager and installers
// show for an executable, and the application manifest (RT_MANIFEST) beside it.
#pragma once

#include "pack/byte_view.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

inline constexpr std::uint32_t kVersionInfoType = 16;
inline constexpr std::uint32_t kManifestType = 24;
inline constexpr std::uint32_t kVersionInfoId = 1;
inline constexpr std::uint32_t kProcessManifestId = 1;

// The string fields that --version-info may set, in the order they are stored.
std::span<const char* const> VersionInfoFields();

// A version number's two 32-bit halves as VS_FIXEDFILEINFO holds them.
struct FixedVersion {
    std::uint32_t high = 0; // major << 16 | minor
    std::uint32_t low = 0;  // build << 16 | revision
};

// "1", "1.2", "1.2.3" or "1.2.3.4" (each part at most 65535), optionally followed by text that
// does not start with a dot or a digit ("1.2.3-beta"). Throws PackError otherwise.
FixedVersion ParseFixedVersion(const std::string& field, const std::string& text);

// A VS_VERSIONINFO block: the fixed part (its file and product versions taken from FileVersion
// and ProductVersion, 0 where absent), one string table for U.S. English in UTF-16 holding the
// fields, and the translation that names that table. The values are UTF-8. Throws PackError
// for an unknown field, a field given twice, a value that is not UTF-8 or a bad version number.
Bytes BuildVersionInfo(const std::vector<std::pair<std::string, std::string>>& fields);

// Throws PackError unless the bytes look like an application manifest that Windows can read:
// UTF-8 (a byte order mark allowed) holding an assembly element of the side-by-side schema.
void CheckApplicationManifest(const Bytes& manifest);
