// The lookup of a resource the launcher carries, wherever its system keeps it.
#pragma once

#include "platform/resources.h"

// By string type and a name of the form "#<decimal id>", in any language: from the catalogue the
// packer appends to the file where there is one (Linux), else from the image's resource section
// (Windows). The bytes are read-only and stay valid until the process ends.
platform::OwnResource FindCarriedResource(const char* type, const char* name);

// Whether the launcher keeps its resources in its file (Linux) and its file holds no readable
// catalogue: never packed, the catalogue stripped off, or damaged. Such a launcher cannot run
// any application.
bool CarriesNoApplicationResources();
