#pragma once

// Declares the process DPI aware with the newest call the system offers. Always returns 1.
int EnableDpiAwareness();
