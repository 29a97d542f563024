// Asking the external update client whether an update is due, and handing over to it.
#pragma once

inline constexpr int kUpdateCheckMode = 1;
inline constexpr int kUpdateApplyMode = 0;

int RunUpdateClient(int mode, int count, char** arguments);
