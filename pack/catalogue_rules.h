// The catalogue's rules as the packer applies them to what it is asked to write.
#pragma once

#include "formats/catalogue_types.h"

#include <cstddef>
#include <string>

// The catalogue entry of a type name; throws PackError for a type the launcher does not read.
const CatalogueType& RequireCatalogueType(const std::string& type);

// Throws PackError when the launcher would refuse a text of this size for the type.
void CheckLauncherLimit(const std::string& type, std::size_t size);
