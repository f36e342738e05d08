// Reading back what an SDL_Renderer drew and writing it as a PNG file (screenshots of the
// window and of offscreen renders).
#pragma once

#include <SDL.h>

#include <filesystem>

#include "engine/core/result.h"

namespace eng {

// Reads the renderer's whole current target (call after drawing, before presenting) and writes
// it to `file` as RGBA PNG. Leaves the viewport at the whole output (SDL reads only within the
// viewport): a caller that letterboxes puts its own back. Errors: "PNG: <file>: <what>" (no pixels,
// cannot write).
Result<void> saveRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file);
// Writes a drawing already in memory. Errors: as above.
Result<void> saveSurfacePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace eng
