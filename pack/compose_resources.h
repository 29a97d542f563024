// The resource list of a packed launcher: the launcher's own resources with the request applied.
#pragma once

#include "pack/launcher_format.h"
#include "pack/options/pack_request.h"

#include <string>
#include <vector>

struct ComposedResources {
    ResourceList resources;
    std::vector<std::string> warnings; // for standard error, one a line
    std::vector<std::string> notes;    // likewise: what the packer changed in what it was given
    std::vector<std::string> summary;  // lines for the summary after the resources'
};

// Throws PackError for anything that cannot work: a jar that is no zip archive, no main class,
// a resource asked for twice, a refused VM option, bad version information or manifest, an icon
// that is no .ico, metadata for a launcher that cannot hold it.
// The request's resource bytes move into the result, so that a large payload is held once.
ComposedResources ComposeResources(PackRequest& request, const LauncherImage& image);
