// Loading the chosen VM library and binding its three invocation entry points.
#pragma once

#include "core/result.h"
#include "runtime/jvm_entry_points.h"

// The report (kVmLibraryUnusable) when the library is of the other bitness, does not load or
// lacks an entry point.
Status BindJvmLibrary(const char* jvmPath, JvmEntryPoints* entryPoints);
