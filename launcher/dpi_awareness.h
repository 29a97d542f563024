#pragma once

// Declares the process DPI aware with the newest call the system offers; what it managed is
// traced.
void EnableDpiAwareness();
