/*
 * Follows a game from the outside by comparing the snapshot of this frame with the one taken
 * before, and adds up what changed. A call of observe() checks the phase step against the allowed
 * flow, opens and closes runs, counts deaths, touches and segments, then swaps the two snapshots.
 * Session totals go to stats_, and the current run, if there is one, is counted alongside in run_.
 * finish() closes a run still open and fills in the frame totals.
 */
#include "sim/RunWatcher.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "sim/GameRules.h"

namespace sim {
namespace {

// How close to the hero an item must vanish to count as touched, beyond the two boxes (the
// hero and the world move within the frame that takes the item).
constexpr float kTouchSlackX = 30;
constexpr float kTouchSlackY = 40;
// A death counts as the spike's when the hero's box meets a visible spike's (plus this).
constexpr float kSpikeSlack = 6;
// Later fault messages are dropped, so a broken flow cannot fill the report.
constexpr std::size_t kMaxFaults = 50;

// Positions are taken as box centres, so the limit is half the summed sizes plus the slack: an
// item 60 wide, a hero 40 wide and a slack of 30 allow 80 across.
bool near(const WorldSnapshot& s, const ItemView& item, float slackX, float slackY) {
    return std::fabs(wrapDelta(s.hero.x, item.screen.x)) <=
               (item.size.width + s.heroBox.width) / 2 + slackX &&
           std::fabs(item.screen.y - s.hero.y) <=
               (item.size.height + s.heroBox.height) / 2 + slackY;
}

bool onSpike(const WorldSnapshot& s) {
    for (const ItemView& item : s.items)
        if (item.kind == ITEM_DICI1 && item.visible && item.attached &&
            near(s, item, kSpikeSlack, kSpikeSlack))
            return true;
    return false;
}

}  // namespace

bool RunWatcher::allowed(GamePhase from, GamePhase to) {
    using P = GamePhase;
    if (from == to || from == P::None) return true;
    switch (from) {
        case P::Menu: return to == P::Transition;
        case P::Transition: return to == P::Menu || to == P::StartPanel;
        case P::StartPanel:
            return to == P::Teaching || to == P::Ready || to == P::RoleSelection ||
                   to == P::Transition;
        case P::RoleSelection: return to == P::StartPanel;
        case P::Teaching: return to == P::Ready;
        case P::Ready: return to == P::Running;
        // Leaving for the menu from the pause dialog ends the pause one frame before the fade.
        case P::Running: return to == P::Paused || to == P::Revive || to == P::Transition;
        case P::Paused: return to == P::Running;
        case P::Revive: return to == P::Running || to == P::StartPanel;
        default: return false;
    }
}

void RunWatcher::observe(const eng::Stage& stage) {
    WorldSnapshot& now = next_;
    takeSnapshot(stage, now);
    if (!started_) {
        started_ = true;
        firstFrame_ = now.frame;
        startTime_ = now.time;
    }
    auto fault = [&](const std::string& what) {
        if (stats_.faults.size() < kMaxFaults)
            stats_.faults.push_back(eng::log::format("t=%.2f s: ", now.time - startTime_) + what);
    };

    if (prev_ && !allowed(prev_->phase, now.phase))
        fault(std::string(phaseName(prev_->phase)) + " -> " + std::string(phaseName(now.phase)) +
              " is not a step of the flow");
    // The fuller check runs about once per second of game time: at 1/60 s per frame, lround gives
    // 60 frames.
    if (now.frame >= nextCheck_) {
        nextCheck_ =
            now.frame + static_cast<std::uint64_t>(std::lround(1.0 / stage.frameInterval()));
        if (std::string f = phaseFault(stage); !f.empty()) fault(f);
    }

    if (prev_) {
        const GamePhase from = prev_->phase;
        const GamePhase to = now.phase;
        if (from == GamePhase::Ready && to == GamePhase::Running) {
            // A run left without a replay, for instance through the menu, is still open here and
            // must be stored before the new one replaces it.
            if (run_) endRun("session");
            run_ = RunRecord{};
        } else if (from == GamePhase::Revive && to == GamePhase::Running) {
            ++stats_.revives;
            if (run_) ++run_->revives;
        } else if (from == GamePhase::Revive && to == GamePhase::StartPanel) {
            ++stats_.replays;
            endRun("replay");
        }
        // Counts the change to dead, so a hero who stays dead for many frames is one death.
        if (now.hasGame && prev_->hasGame && now.dead && !prev_->dead) {
            const bool spike = onSpike(now);
            ++(spike ? stats_.spikeDeaths : stats_.fallDeaths);
            if (run_) ++(spike ? run_->spikeDeaths : run_->fallDeaths);
        }
        if (now.hasGame && prev_->hasGame) countTouches(now);
    }

    if (now.hasGame) {
        // A change in one of these four values, or a game appearing, stands for one placed
        // segment; two changing in the same frame still count once.
        const bool placed = !prev_ || !prev_->hasGame || now.curMapIndex != prev_->curMapIndex ||
                            now.passedHeight != prev_->passedHeight ||
                            now.orderPos != prev_->orderPos ||
                            now.transferPlaced != prev_->transferPlaced;
        if (placed) {
            ++stats_.segments;
            stats_.maps.insert(now.curMapIndex);
            if (run_) ++run_->segments;
        }
    }
    if (run_ && now.hasGame) {
        // Both snapshots must be Running, which keeps pauses and the revive phase out of the time.
        if (now.phase == GamePhase::Running && prev_ && prev_->phase == GamePhase::Running)
            run_->seconds += now.time - prev_->time;
        run_->height = std::max({run_->height, now.maxHeight, now.height});
        run_->score = std::max(run_->score, now.score);
        run_->money = now.money;
    }
    if (!prev_) prev_.emplace();
    // Must come last, as now refers to next_. Swapping lets the two snapshots trade buffers
    // instead of copying the item list.
    std::swap(*prev_, now);
}

void RunWatcher::countTouches(const WorldSnapshot& now) {
    // The ground manager keeps its items in order: it removes some and appends new ones, so one
    // walk through both lists pairs them up.
    const std::vector<ItemView>& before = prev_->items;
    std::size_t j = 0;
    for (const ItemView& item : now.items) {
        // A new item leaves j alone: with ids 1, 2, 3 before and 2, 3, 4 now, 2 and 3 find their
        // match, while 4 runs to the end and is skipped.
        std::size_t k = j;
        while (k < before.size() && before[k].id != item.id) ++k;
        if (k == before.size()) continue;  // new since the last frame
        j = k + 1;
        const ItemView& was = before[k];
        // An item counts as touched when it was shown and attached before and has now vanished
        // close to the hero.
        if (!(was.visible && was.attached) || item.visible) continue;
        if (!near(now, item, kTouchSlackX, kTouchSlackY)) continue;
        if (item.kind >= 0 && item.kind < kItemTypeCount)
            ++stats_.touched[static_cast<std::size_t>(item.kind)];
        if (run_ && isMoneyItem(item.kind)) ++run_->coins;
    }
}

void RunWatcher::endRun(std::string end) {
    if (!run_) return;
    run_->end = std::move(end);
    stats_.runs.push_back(*run_);
    run_.reset();
}

const RunStats& RunWatcher::finish(const eng::Stage& stage) {
    endRun("session");
    stats_.frames = stage.frames() - firstFrame_;
    stats_.gameSeconds = static_cast<double>(stats_.frames) * stage.frameInterval();
    return stats_;
}

}  // namespace sim
