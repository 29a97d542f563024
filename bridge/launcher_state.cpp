#include "bridge/launcher_state.h"

LauncherState launcherState;
