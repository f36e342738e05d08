// The browser program's run: installs the platform services (IndexedDB-backed saves, sound,
// the Java stand-ins of a page), checks the game's required assets, launches the game and
// hands the frames to the browser. Start-up faults are shown on the page as readable lines.
#pragma once

namespace updraft::web {

// Starts the game; returns at once (the browser then calls the frames). Non-zero when start-up
// failed (the page shows why).
int startWebGame();

}  // namespace updraft::web
