// Fuzz targets: one function per loader that feeds it a single input and checks what the
// loader promises (a failed read has an error "<TAG>: <file>: <fault>"; a successful read
// holds only checked data). The same functions run under libFuzzer (fuzz/fuzz_main.cpp) and
// in the regression test that replays fuzz/regressions and fuzz/seeds
// (tests/reliability/fuzz_regressions_test.cpp).
// A crash, hang or sanitizer report is the caller's to notice; a broken promise is returned.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

using Input = std::span<const std::uint8_t>;

// Empty when every check held, else what went wrong.
using Verdict = std::string;

// The map and its external tilesets, split at kPartSeparator: map, then one .tsx per part.
Verdict tmx(Input input);
// A sprite-sheet .plist (the property-list reader and the sheet checks).
Verdict sheet(Input input);
// An AngelCode BMFont text file.
Verdict bmfont(Input input);
// A particle emitter .plist, then a few seconds of the system it describes.
Verdict particle(Input input);
// A UI layout JSON file, loaded and built into widgets on a stage over the game's assets.
Verdict layout(Input input);
// An armature JSON file, then its movements played.
Verdict armature(Input input);
// A settings store file (prefs.sqlite3, then its -wal after kWalMarker if present), opened,
// read, written, closed and opened again.
Verdict prefs(Input input);

struct Target {
    std::string_view name;  // folder name under fuzz/seeds and fuzz/regressions
    Verdict (*run)(Input);
};

// Every target, for the regression replay.
std::span<const Target> targets();

}  // namespace fuzz
