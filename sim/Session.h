// Session: what a program needs to run the game under the simulation tools, in three calls:
// create() checks the options (and reads a replay log), start() hooks the autopilot, the
// statistics, the recorder or the replayer onto the stage before the game launches, finish()
// closes the recording or checks the replay after the run. Every frame, before input is
// delivered, the autopilot queues its input and the watcher counts what happened. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/core/result.h"
#include "sim/Autopilot.h"
#include "sim/RunStats.h"

namespace eng {
class Stage;
class Prefs;
}  // namespace eng

namespace sim {

class FrameHook;
class Recorder;
class Replayer;
class RunWatcher;

struct SessionOptions {
    std::optional<AutopilotOptions> autopilot;  // play with the bot
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    // The clock a recording reads (and logs); the system clock when unset.
    std::function<std::unique_ptr<eng::WallClock>(eng::Stage&)> recordClock;
};

class Session final {
    struct Key {};

public:
    // Errors: "SIM: --replay cannot be combined with --record or --autopilot", or the log's.
    static eng::Result<std::unique_ptr<Session>> create(SessionOptions options);

    Session(Key, SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A replay's player values, to install as the settings store before the game launches;
    // null when not replaying.
    std::unique_ptr<eng::Prefs> replayPrefs() const;
    // The number of frames a replay runs, and their game time (0 when not replaying).
    std::uint64_t replayFrames() const;
    double replaySeconds() const;

    eng::Result<void> start(eng::Stage& stage);
    // Closes the recording or checks the replay; the end state's hash.
    eng::Result<std::uint64_t> finish(eng::Stage& stage);

    const RunStats& stats() const;
    // `report` (a JSON object) with this session's fields added: "autopilot" (its options),
    // "play" (RunStats), "stateHash", "record" / "replay" (the log file). wallSeconds goes into
    // the play statistics.
    std::string extendReport(std::string_view report, double wallSeconds) const;

private:
    SessionOptions options_;
    std::unique_ptr<Autopilot> pilot_;
    std::unique_ptr<RunWatcher> watcher_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Replayer> replayer_;
    std::unique_ptr<FrameHook> hook_;
    std::optional<std::uint64_t> hash_;
};

}  // namespace sim
