// InputLog: the file a recorded session is kept in (format: docs/formats.md, "Input logs").
// JSON lines: a header with the format version, the frame interval and the player values the
// session started from; then, frame by frame, every input event the stage delivered and every
// wall-clock value the game read; last, an end line with the number of frames and the hash of
// the end state. Reading checks every line and names the file and line of the first fault.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/result.h"
#include "engine/input/input.h"
#include "game/data/GameRules.h"

namespace sim {

struct LoggedEvent {
    enum class Kind { Input, Clock };
    std::uint64_t frame = 0;  // frames run since the recording began
    Kind kind = Kind::Input;
    eng::InputEvent input;  // Kind::Input
    eng::WallTime clock;    // Kind::Clock
};

struct InputLog {
    static constexpr int kVersion = 1;

    double frameInterval = rules::kFrameSeconds;
    std::vector<std::pair<std::string, int>> prefs;  // stored player values at the start
    std::vector<LoggedEvent> events;                 // in recording order
    std::uint64_t frames = 0;
    std::uint64_t hash = 0;
};

std::string headerLine(double frameInterval, const std::vector<std::pair<std::string, int>>& prefs);
std::string eventLine(const LoggedEvent& event);
std::string endLine(std::uint64_t frames, std::uint64_t hash);

// Errors: "REPLAY: <file>: line N: <fault>", or "REPLAY: <file>: cannot read".
eng::Result<InputLog> readInputLog(const std::filesystem::path& file);
eng::Result<InputLog> parseInputLog(std::string_view text, std::string_view file);

}  // namespace sim
