// The desktop program's run: installs the platform services and asset roots, checks the
// game's required assets, launches the game's application and drives it in a window or
// headless until it ends. Start-up faults print one line to stderr and give a non-zero code.
#pragma once

#include "desktop/desktop_options.h"

namespace updraft {

// Returns the process exit code.
int runDesktop(const DesktopOptions& options);

}  // namespace updraft
