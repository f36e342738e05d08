/*
 * Feeds a recorded session back into a stage and checks that it goes the same way. The hook
 * installed by start() calls frame(), which queues the logged input of the coming frame, while the
 * game's clock reads are answered from the list of logged values. Both share a State, which keeps
 * the first divergence and asks the stage to end. After the run finish() returns that fault, or
 * else compares frame count, clock reads and state hash with the log.
 */
#include "sim/Replayer.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "sim/FrameHook.h"
#include "sim/StateHash.h"

namespace sim {

namespace {
constexpr std::string_view kTag = "REPLAY";
}  // namespace

// Shared by the replayer and its clock, which the stage owns and may outlive the replayer.
struct Replayer::State {
    // Null until start(), which also uses it to refuse a second start.
    eng::Stage* stage = nullptr;
    std::uint64_t startFrame = 0;
    std::vector<std::pair<std::uint64_t, eng::WallTime>> clock;  // (frame, value) in order
    // Index of the next value to hand out, hence also the number handed out so far.
    std::size_t nextClock = 0;
    std::optional<std::string> fault;
    bool active = false;

    std::uint64_t frame() const { return stage->frames() - startFrame; }
    // Later faults are ignored, so the message names where the runs first parted.
    void fail(std::string what) {
        if (fault) return;
        fault = std::move(what);
        stage->requestEnd(1);
    }
};

namespace {

class ReplayWallClock final : public eng::WallClock {
public:
    explicit ReplayWallClock(std::shared_ptr<Replayer::State> state) : state_(std::move(state)) {}

    eng::WallTime now() override {
        Replayer::State& s = *state_;
        // Once the replayer has finished or is gone, the clock repeats its last value and no
        // longer touches the stage.
        if (!s.active) return last_;
        const std::uint64_t f = s.frame();
        if (s.nextClock >= s.clock.size()) {
            s.fail("frame " + std::to_string(f) + ": the game asked for wall-clock value #" +
                   std::to_string(s.nextClock + 1) + " but the log holds only " +
                   std::to_string(s.clock.size()));
            return last_;
        }
        const auto& [recorded, value] = s.clock[s.nextClock];
        // A read in the wrong frame is a fault, yet the value is still handed out and counted, as
        // the game needs an answer until the stage ends.
        if (recorded != f)
            s.fail("frame " + std::to_string(f) + ": the game read wall-clock value #" +
                   std::to_string(s.nextClock + 1) + ", which the recording read in frame " +
                   std::to_string(recorded) + ": the replay has diverged");
        ++s.nextClock;
        last_ = value;
        return value;
    }

private:
    std::shared_ptr<Replayer::State> state_;
    eng::WallTime last_;
};

}  // namespace

eng::Result<std::unique_ptr<Replayer>> Replayer::open(const std::filesystem::path& file) {
    auto log = readInputLog(file);
    if (!log) return log.error();
    return fromLog(std::move(log).value(), file.string());
}

eng::Result<std::unique_ptr<Replayer>> Replayer::fromLog(InputLog log, std::string file) {
    return std::make_unique<Replayer>(Key{}, std::move(log), std::move(file));
}

Replayer::Replayer(Key, InputLog log, std::string file)
    : log_(std::move(log)), file_(std::move(file)), state_(std::make_shared<State>()) {
    for (const LoggedEvent& e : log_.events)
        if (e.kind == LoggedEvent::Kind::Clock) state_->clock.emplace_back(e.frame, e.clock);
}

Replayer::~Replayer() {
    // The hook's callback holds this, so it goes first.
    hook_.reset();
    state_->active = false;
}

std::optional<std::string> Replayer::fault() const { return state_->fault; }

std::unique_ptr<eng::Prefs> Replayer::makePrefs() const {
    std::unique_ptr<eng::Prefs> prefs = eng::Prefs::inMemory();
    for (const auto& [key, value] : log_.prefs) prefs->setInt(key, value);
    return prefs;
}

eng::Result<void> Replayer::start(eng::Stage& stage) {
    if (state_->stage != nullptr) return eng::makeError(kTag, file_, "already started");
    state_->stage = &stage;
    state_->startFrame = stage.frames();
    state_->active = true;
    stage.setWallClock(std::make_unique<ReplayWallClock>(state_));
    hook_ = std::make_unique<FrameHook>(stage, [this] { frame(); });
    if (log_.frames == 0) stage.requestEnd(0);
    return {};
}

void Replayer::frame() {
    State& s = *state_;
    if (s.fault || !s.active) return;
    eng::Stage& stage = *s.stage;
    const std::uint64_t k = s.frame();
    // Compared once, at the first frame; a mismatch becomes a fault that finish() returns.
    if (k == 0 && std::fabs(stage.frameInterval() - log_.frameInterval) > 1e-9) {
        s.fail(eng::log::format("the game runs frames of %.6f s, the recording %.6f s",
                                stage.frameInterval(), log_.frameInterval));
        return;
    }
    // A value logged for an earlier frame can no longer be read in its place. Those of frame k are
    // still to come: at k = 8 an unread value of frame 7 is a fault, one of frame 8 is not.
    if (s.nextClock < s.clock.size() && s.clock[s.nextClock].first < k) {
        s.fail(
            "frame " + std::to_string(s.clock[s.nextClock].first) +
            ": the recording read more wall-clock values than the replay: the replay has diverged");
        return;
    }
    if (k >= log_.frames) {
        stage.requestEnd(0);
        return;
    }
    // Clock entries are passed over here because the constructor copied them to their own list.
    // Input older than k is dropped, not queued late.
    for (; nextEvent_ < log_.events.size() && log_.events[nextEvent_].frame <= k; ++nextEvent_) {
        const LoggedEvent& e = log_.events[nextEvent_];
        if (e.kind != LoggedEvent::Kind::Input || e.frame < k) continue;
        eng::Input& in = stage.input();
        switch (e.input.kind) {
            case eng::InputEvent::Kind::Touch:
                in.pushTouch(e.input.phase, e.input.id, e.input.point);
                break;
            case eng::InputEvent::Kind::Acceleration: in.pushAcceleration(e.input.g); break;
            case eng::InputEvent::Kind::Key: in.pushKey(e.input.key, e.input.pressed); break;
        }
    }
    // Asked during the last frame, not after it: with 100 frames the request is made at k = 99,
    // and finish() expects exactly 100 to have run.
    if (k + 1 >= log_.frames) stage.requestEnd(0);
}

eng::Result<std::uint64_t> Replayer::finish() {
    State& s = *state_;
    if (s.stage == nullptr) return eng::makeError(kTag, file_, "not started");
    hook_.reset();
    s.active = false;
    if (s.fault) return eng::makeError(kTag, file_, *s.fault);
    const std::uint64_t ran = s.frame();
    if (ran != log_.frames)
        return eng::makeError(kTag, file_,
                              "the replay ran " + std::to_string(ran) + " frames, the recording " +
                                  std::to_string(log_.frames));
    // Catches values left unread in the last frame, after which no further call of frame() came to
    // notice them.
    if (s.nextClock != s.clock.size())
        return eng::makeError(kTag, file_,
                              "the recording read " + std::to_string(s.clock.size()) +
                                  " wall-clock values, the replay " + std::to_string(s.nextClock) +
                                  ": the replay has diverged");
    const std::uint64_t hash = stateHash(*s.stage);
    if (hash != log_.hash)
        return eng::makeError(kTag, file_,
                              "the end state differs from the recording's (state hash " +
                                  hashHex(hash) + ", recorded " + hashHex(log_.hash) + ")");
    return hash;
}

}  // namespace sim
