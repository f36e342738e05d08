// Recorder: writes a session to an input log (docs/formats.md, "Input logs") as it is played.
// It snapshots the stored player values into the header, installs on the stage a wall clock
// that passes the source clock's values through and logs each one, and observes the stage's
// input delivery to log every event with its frame. finish() writes the end line (frames and
// end-state hash). Lines are written as they happen, so a session cut short leaves a log
// without its end line, which the replayer refuses. finish() needs the stage; the recorder itself
// may outlive it. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/result.h"

namespace eng {
class Stage;
}

namespace sim {

// The keys of the stored player values a session depends on.
std::span<const std::string_view> playerValueKeys();

class Recorder final {
public:
    // Starts recording on the stage (before the game launches, so every read is logged).
    // Error: "RECORD: <file>: cannot write".
    static eng::Result<std::unique_ptr<Recorder>> start(eng::Stage& stage,
                                                        const std::filesystem::path& file,
                                                        std::unique_ptr<eng::WallClock> source);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Writes the end line with the frames run since start and the end state's hash, and closes
    // the log. Error: "RECORD: <file>: cannot write".
    eng::Result<std::uint64_t> finish();

    struct Sink;

private:
    struct Key {};

public:
    Recorder(Key, eng::Stage& stage, std::shared_ptr<Sink> sink);

private:
    eng::Stage& stage_;
    std::shared_ptr<Sink> sink_;
};

}  // namespace sim
