// The one seam between the desktop program and the game: the game library provides these two
// functions; the desktop program calls nothing else of the game.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/application.h"

// The game's application object; the program drives it through eng::Application and keeps it
// until it ends.
std::unique_ptr<eng::Application> makeGameApplication();

// Checked after the platform services and asset roots are installed and before the game
// launches: false stops the program with *error as the message (e.g. a missing required
// asset, naming the file).
bool checkRequiredAssets(std::string* error);
