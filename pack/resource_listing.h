// What wendmoor-pack LAUNCHER --list prints: one line per resource.
#pragma once

#include "pack/resource_model.h"

#include <string>

// "type name language size", Windows types by their RT_ names; a text resource of the
// catalogue (all but CLASSES) adds its text, bytes outside printable ASCII as \xNN, and
// LAUNCH-SETTINGS adds its settings, one word each.
std::string ResourceListing(const ResourceList& resources);
