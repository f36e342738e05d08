// The two lines a recorded session is mostly made of, as the recorder writes them:
// `{"f":N,"tilt":[x,y,z]}` and `{"clock":[seconds,microseconds],"f":N}` (an hour of play is
// some 220 000 of them). They are read here without building a JSON document; anything else,
// including these lines in any other spelling or with a value the full reader would refuse,
// is left to the full reader (sim/InputLog.cpp), which then reads it or names the fault.
#pragma once

#include <string_view>

#include "sim/InputLog.h"

namespace sim {

// Accelerometer samples beyond this many g are not something a phone reports.
inline constexpr double kMaxLoggedG = 16;

// True and `out` set when `line` is one of the two in the recorder's own spelling with values
// the full reader accepts, read to the same values it would give; false otherwise.
bool readCommonLine(std::string_view line, LoggedEvent& out);

}  // namespace sim
