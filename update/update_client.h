// Asking the external update client whether an update is due, and handing over to it.
#pragma once

#include "core/result.h"

inline constexpr int kUpdateCheckMode = 1;
inline constexpr int kUpdateApplyMode = 0;

// What the client answered: in the check mode whether an update is due, in the apply mode
// whether the client was started and takes over. The notes say what the launch went on after
// (a client whose answer could not be read).
struct [[nodiscard]] UpdateClientAnswer {
    bool yes = false;
    ReportLines notes{};
};

UpdateClientAnswer RunUpdateClient(int mode, int count, char** arguments);
