#pragma once

// Declares the process DPI aware with the newest call the system offers; what it managed is
// traced. Always returns 1: the launch goes on whatever the system allows.
int EnableDpiAwareness();
