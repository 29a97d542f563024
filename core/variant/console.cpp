// Linked into the console launchers (and the tools and tests built from the launcher's sources).
#include "core/build_variant.h"

bool IsWindowedBuild() {
    return false;
}
