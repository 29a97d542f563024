#pragma once

// The packer's version; it packs the launchers of the same version.
inline constexpr const char* kPackerVersion = "3.0";
