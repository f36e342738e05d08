/*
 * Logs a running session by sitting in two paths of the stage: input delivery, through an
 * observer, and wall-clock reads, through a clock wrapped round the source clock. Both build a
 * LoggedEvent and pass it to the shared Sink, which stamps the frame and appends the line. start()
 * writes the header before it installs either, so the header comes first in the file. finish()
 * closes the sink after the end line, and later writes are dropped.
 */
#include "sim/Recorder.h"

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "sim/InputLog.h"
#include "sim/StateHash.h"

namespace sim {

namespace {

constexpr std::string_view kTag = "RECORD";
constexpr std::array<std::string_view, 9> kPlayerKeys = {
    "isSoundOn",  "gamemoney",    "tiliCount",   "fuhuocount",  "wudiCount",
    "skillCount", "historyScore", "s_curRoleID", "s_showTeach",
};

}  // namespace

std::span<const std::string_view> playerValueKeys() { return kPlayerKeys; }

// The open log, shared by the recorder, its input observer and its clock (which the stage owns
// and may outlive the recorder).
struct Recorder::Sink {
    std::filesystem::path file;
    std::ofstream out;
    const eng::Stage* stage = nullptr;
    std::uint64_t startFrame = 0;
    bool open = false;

    // Takes the event by value because it fills in the frame, counted from the start of recording:
    // begun at stage frame 120, an event at 125 is logged as frame 5.
    void write(LoggedEvent e) {
        if (!open) return;
        e.frame = stage->frames() - startFrame;
        out << eventLine(e) << '\n';
    }
};

namespace {

class RecordingWallClock final : public eng::WallClock {
public:
    RecordingWallClock(std::unique_ptr<eng::WallClock> source, std::shared_ptr<Recorder::Sink> sink)
        : source_(std::move(source)), sink_(std::move(sink)) {}

    eng::WallTime now() override {
        const eng::WallTime t = source_->now();
        LoggedEvent e;
        e.kind = LoggedEvent::Kind::Clock;
        e.clock = t;
        sink_->write(e);
        return t;
    }

private:
    std::unique_ptr<eng::WallClock> source_;
    std::shared_ptr<Recorder::Sink> sink_;
};

}  // namespace

eng::Result<std::unique_ptr<Recorder>> Recorder::start(eng::Stage& stage,
                                                       const std::filesystem::path& file,
                                                       std::unique_ptr<eng::WallClock> source) {
    auto sink = std::make_shared<Sink>();
    sink->file = file;
    sink->out.open(file, std::ios::binary | std::ios::trunc);
    if (!sink->out) return eng::makeError(kTag, file.string(), "cannot write");
    sink->stage = &stage;
    sink->startFrame = stage.frames();
    sink->open = true;

    std::vector<std::pair<std::string, int>> prefs;
    for (std::string_view key : kPlayerKeys)
        if (eng::prefs().has(key))
            prefs.emplace_back(std::string(key), eng::prefs().getInt(key, 0));
    sink->out << headerLine(stage.frameInterval(), prefs) << '\n';

    if (!source) source = std::make_unique<eng::SystemWallClock>();
    stage.setWallClock(std::make_unique<RecordingWallClock>(std::move(source), sink));
    // The observer shares the log, so it stays harmless (writing nothing) if the recorder goes
    // first.
    stage.input().setDeliveryObserver([sink](const eng::InputEvent& input) {
        LoggedEvent e;
        e.input = input;
        sink->write(e);
    });
    return std::make_unique<Recorder>(Key{}, stage, std::move(sink));
}

Recorder::Recorder(Key, eng::Stage& stage, std::shared_ptr<Sink> sink)
    : stage_(stage), sink_(std::move(sink)) {}

// Touches nothing of the stage, which may be gone already: the observer and the clock find the
// log closed and write nothing more.
Recorder::~Recorder() { sink_->open = false; }

eng::Result<std::uint64_t> Recorder::finish() {
    if (!sink_->open) return eng::makeError(kTag, sink_->file.string(), "already finished");
    stage_.input().setDeliveryObserver({});
    const std::uint64_t hash = stateHash(stage_);
    sink_->out << endLine(stage_.frames() - sink_->startFrame, hash) << '\n';
    // Flushing pushes buffered lines out now, so that a failed write shows in the stream state
    // read into ok below.
    sink_->out.flush();
    // From here the clock, still installed on the stage, passes time through without logging; a
    // line after the end line would make the reader refuse the log.
    sink_->open = false;
    const bool ok = static_cast<bool>(sink_->out);
    sink_->out.close();
    if (!ok) return eng::makeError(kTag, sink_->file.string(), "cannot write");
    return hash;
}

}  // namespace sim
