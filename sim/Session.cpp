/*
 * Ties the autopilot, the watcher, the recorder and the replayer to one run of a stage. create()
 * opens the replay log, start() installs the per-frame hook, and finish() removes it and settles
 * the hash that extendReport() later writes out, so the calls belong in that order. A recorder and
 * a replayer never exist together, because create() refuses options that ask for both.
 */
#include "sim/Session.h"

#include <nlohmann/json.hpp>

#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "sim/FrameHook.h"
#include "sim/Recorder.h"
#include "sim/Replayer.h"
#include "sim/RunWatcher.h"
#include "sim/StateHash.h"

namespace sim {

eng::Result<std::unique_ptr<Session>> Session::create(SessionOptions options) {
    if (options.replay && (options.record || options.autopilot))
        return eng::makeError("SIM", "",
                              "--replay cannot be combined with --record or --autopilot");
    auto session = std::make_unique<Session>(Key{}, std::move(options));
    // `options` has been moved from by now, so the path is read from the session's own copy.
    if (session->options_.replay) {
        auto replayer = Replayer::open(*session->options_.replay);
        if (!replayer) return replayer.error();
        session->replayer_ = std::move(replayer).value();
    }
    return session;
}

Session::Session(Key, SessionOptions options)
    : options_(std::move(options)), watcher_(std::make_unique<RunWatcher>()) {
    if (options_.autopilot) pilot_ = std::make_unique<Autopilot>(*options_.autopilot);
}

Session::~Session() = default;

std::unique_ptr<eng::Prefs> Session::replayPrefs() const {
    return replayer_ ? replayer_->makePrefs() : nullptr;
}

std::uint64_t Session::replayFrames() const { return replayer_ ? replayer_->log().frames : 0; }

double Session::replaySeconds() const {
    return replayer_ ? static_cast<double>(replayer_->log().frames) * replayer_->log().frameInterval
                     : 0;
}

eng::Result<void> Session::start(eng::Stage& stage) {
    if (replayer_) {
        if (auto r = replayer_->start(stage); !r) return r;
    }
    if (options_.record) {
        auto clock = options_.recordClock ? options_.recordClock(stage)
                                          : std::make_unique<eng::SystemWallClock>();
        auto recorder = Recorder::start(stage, *options_.record, std::move(clock));
        if (!recorder) return recorder.error();
        recorder_ = std::move(recorder).value();
    }
    // Hooked last, so a replayer or recorder that fails to start leaves no hook behind. The
    // callback keeps `this` and a reference to the stage: both must outlive the hook.
    hook_ = std::make_unique<FrameHook>(stage, [this, &stage] {
        if (pilot_) pilot_->step(stage);
        watcher_->observe(stage);
    });
    return {};
}

eng::Result<std::uint64_t> Session::finish(eng::Stage& stage) {
    hook_.reset();
    // The hook looks at the stage before a frame's input is delivered, so the outcome of the last
    // frame is only seen by this extra look.
    watcher_->observe(stage);
    watcher_->finish(stage);
    eng::Result<std::uint64_t> hash = stateHash(stage);
    if (recorder_)
        hash = recorder_->finish();
    else if (replayer_)
        hash = replayer_->finish();
    // After an error hash_ stays empty, and the report then has no "stateHash".
    if (hash) hash_ = hash.value();
    return hash;
}

const RunStats& Session::stats() const { return watcher_->stats(); }

std::string Session::extendReport(std::string_view report, double wallSeconds) const {
    // Parsing without exceptions: text that is not a JSON object is replaced by an empty one, and
    // the session's fields are still reported.
    nlohmann::json j = nlohmann::json::parse(report, nullptr, false);
    if (j.is_discarded() || !j.is_object()) j = nlohmann::json::object();
    if (options_.autopilot) {
        j["autopilot"] = {{"reaction", options_.autopilot->reaction},
                          {"maxTilt", options_.autopilot->maxTilt},
                          {"policy", std::string(deathPolicyName(options_.autopilot->policy))}};
    }
    RunStats stats = watcher_->stats();
    stats.wallSeconds = wallSeconds;
    j["play"] = nlohmann::json::parse(stats.toJson());
    if (hash_) j["stateHash"] = hashHex(*hash_);
    if (options_.record) j["record"] = options_.record->string();
    if (options_.replay) j["replay"] = options_.replay->string();
    return j.dump();
}

}  // namespace sim
