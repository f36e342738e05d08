// The store's write trace (UPDRAFT_PREFS_TRACE=1, read at open), for the kill tests that check
// what survives a crash: "PREFS: <what> key=value" lines on stderr, one write(2) per line so
// that a killed process leaves whole lines only, from whichever of the store's threads says
// it. Used only by engine/storage.
#pragma once

#include <string_view>

namespace eng::detail {

bool traceEnabled();
void traceLine(std::string_view what, std::string_view key, int value);

}  // namespace eng::detail
