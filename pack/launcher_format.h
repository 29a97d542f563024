// Reading and rewriting the resources of one kind of launcher image.
#pragma once

#include "pack/resource_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A fault of the input that the user must hear about; the message is shown as it stands.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OutputSink;

// What writing a launcher gave: its size, and the MD5-SUM computed on the way, if one was asked
// for.
struct WrittenImage {
    std::uint64_t size = 0;
    std::optional<std::string> payloadDigest;
};

class LauncherImage {
  public:
    virtual ~LauncherImage() = default;
    virtual const char* FormatName() const = 0;
    virtual const ResourceList& Resources() const = 0;
    // Whether the format carries shell icons (RT_ICON and RT_GROUP_ICON resources), version
    // information and a manifest.
    virtual bool HoldsIcons() const { return false; }
    // False for a launcher that keeps its resources beside the program (Linux) and carries no
    // catalogue at all: never packed, or stripped after packing.
    virtual bool CarriesCatalogue() const { return true; }
    // Whether the program itself (not its resources) carries the mark of this build's launchers.
    virtual bool CarriesLauncherMark() const = 0;
    // Writes the image with its resources replaced by the given list into sink, small parts from
    // memory and resources left in their files from there; warnings go to standard error.
    virtual WrittenImage WriteTo(const ResourceList& resources, OutputSink& sink) const = 0;
    // The same image in memory.
    std::vector<unsigned char> Rebuild(const ResourceList& resources) const;
};

// Detects the format of the file bytes. Throws PackError for anything that is not a launcher.
std::unique_ptr<LauncherImage> OpenLauncherImage(std::vector<unsigned char> bytes);

std::unique_ptr<LauncherImage> OpenElfLauncher(std::vector<unsigned char> bytes);
bool LooksLikeElf(const std::vector<unsigned char>& bytes);
// PE32 and PE32+ images; throws PackError for a truncated or damaged image.
std::unique_ptr<LauncherImage> OpenPeLauncher(std::vector<unsigned char> bytes);
