// Loading the chosen VM library and binding its three invocation entry points.
#pragma once

#include "core/launcher_state.h"

bool BindJvmLibrary(const char* jvmPath, JvmEntryPoints* entryPoints);
