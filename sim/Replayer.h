// Replayer: plays an input log back (docs/formats.md, "Input logs"). The game must start from
// the player values of the log's header (makePrefs), then start() installs a wall clock that
// hands out the logged values in order and a frame hook that queues each frame's logged input
// before the frame runs; after the last logged frame it asks the stage to end. Any sign that
// the game went another way than the recording (it reads a clock value the log does not hold,
// or in another frame, or leaves logged values unread, or ends in another state) stops the
// replay with an error naming the file and the frame. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.h"
#include "sim/InputLog.h"

namespace eng {
class Stage;
class Prefs;
}  // namespace eng

namespace sim {

class FrameHook;

class Replayer final {
    struct Key {};

public:
    // Reads and checks the whole log first. Errors: see readInputLog.
    static eng::Result<std::unique_ptr<Replayer>> open(const std::filesystem::path& file);
    static eng::Result<std::unique_ptr<Replayer>> fromLog(InputLog log, std::string file);

    Replayer(Key, InputLog log, std::string file);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    const InputLog& log() const { return log_; }
    // An in-memory settings store holding the header's player values (the replay never
    // touches the player's own store).
    std::unique_ptr<eng::Prefs> makePrefs() const;
    // Installs the clock and the frame hook (before the game launches). Fails when the stage's
    // frame interval differs from the recording's.
    eng::Result<void> start(eng::Stage& stage);
    // After the run: the first divergence seen, else the end-state check. The end state's hash.
    eng::Result<std::uint64_t> finish();
    // The first divergence, once seen (the stage has been asked to end).
    std::optional<std::string> fault() const;

    struct State;

private:
    void frame();

    InputLog log_;
    std::string file_;
    std::shared_ptr<State> state_;
    std::unique_ptr<FrameHook> hook_;
    std::size_t nextEvent_ = 0;
};

}  // namespace sim
