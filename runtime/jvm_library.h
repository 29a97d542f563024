// Loading the chosen VM library and binding its three invocation entry points.
#pragma once

#include "runtime/jvm_entry_points.h"

bool BindJvmLibrary(const char* jvmPath, JvmEntryPoints* entryPoints);
