// RunReport: what a timed run of the stage did, written as a small JSON object for scripts
// and CI: {"frames": N, "gameSeconds": S, "wallSeconds": W}. Tools that drive runs add their
// own fields to the struct and to toJson(); readers ignore fields they do not know.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/result.h"

namespace eng {

struct RunReport {
    std::uint64_t frames = 0;  // frame steps run
    double gameSeconds = 0;    // game time advanced (frames x frame interval)
    double wallSeconds = 0;    // real time the run took

    std::string toJson() const;
    // Writes toJson() to the file (replacing it). Error: "REPORT: <file>: cannot write".
    Result<void> write(const std::filesystem::path& file) const;
};

}  // namespace eng
