// Linked into the windowed launchers.
#include "core/build_variant.h"

bool IsWindowedBuild() {
    return true;
}
