// InputScript: scripted player input for headless runs, read from a text file (format in
// docs/formats.md, "Input scripts"): one command per line, "T tap X Y", "T down X Y",
// "T move X Y", "T up X Y", "T tilt G", "T key NAME", with T the game time in seconds, X Y
// design points and G the accelerometer x in g. Times never go back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/input/input.h"

namespace eng {

struct ScriptEvent {
    enum class Kind { Tap, Down, Move, Up, Tilt, Key };
    double time = 0;
    Kind kind = Kind::Tap;
    Vec2 point;                        // Tap, Down, Move, Up
    double tilt = 0;                   // Tilt
    eng::Key key = eng::Key::Unknown;  // Key
    int line = 0;                      // where it was written
    bool operator==(const ScriptEvent&) const = default;
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in time order
};

// Parses script text; `file` names it in errors: "SCRIPT: <file>: line <n>: <what>".
Result<InputScript> parseInputScript(std::string_view text, std::string_view file);
// Reads and parses a script file.
Result<InputScript> loadInputScript(const std::filesystem::path& file);

// The key of a name as scripts write it ("Escape", "left", "M"; case does not matter).
eng::Key keyFromName(std::string_view name);
std::string_view keyName(eng::Key key);

}  // namespace eng
