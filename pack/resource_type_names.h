// How the packer names a resource type to people: the Windows types by their RT_ names.
#pragma once

#include "pack/resource_model.h"

#include <string>

// "RT_ICON" for type 3, "MAIN-CLASS" for a string type, the number for a type Windows does not
// define.
std::string ResourceTypeName(const ResourceName& type);
