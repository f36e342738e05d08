// The game's one seam to the programs that run it (the desktop program, headless tools; they
// call nothing else of the game): the application object, and start-up checks of the assets the
// game cannot run without, so a program can refuse to start with a clear message instead of failing
// in the middle of play. Main thread; the checks need a live Stage (they read through its asset
// search path).
#pragma once

#include <memory>
#include <string>

namespace eng {
class Application;
}

// A new GameApplication, handed out as the engine's Application.
std::unique_ptr<eng::Application> makeGameApplication();

// Loads "ui/MenuPage.json" and "ui/GamePage.json" and checks every widget the screens take
// from them (tag, parent and kind). On a fault, *error (when given) receives one line per
// fault, e.g. "LAYOUT: ui/GamePage.json: tag 206 (parent 0) missing".
bool checkLayouts(std::string* error);

// checkLayouts, plus every other file the game names (pictures, sheets, armature, particles,
// maps, sounds), each read through the loader the game will use. *error lists the faults, one
// per line.
bool checkRequiredAssets(std::string* error);

// The presence of every file checkRequiredAssets reads, reading none of them: for assets whose
// contents are vouched for otherwise (the browser's package, checked against the build's list
// of sizes and checksums). *error lists the missing files as checkRequiredAssets does.
bool checkRequiredFilesPresent(std::string* error);
