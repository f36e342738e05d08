// RunStats: what a session of play did, run by run: play time, height, score, coins, deaths by
// cause, revives, replays, items touched per kind, map segments reached, frames and wall time,
// and any moment the screens did not form a phase of the game's flow. Written as JSON for
// reports (the field list is in docs/sim.md).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/actors/ItemType.h"

namespace sim {

struct RunRecord {
    double seconds = 0;  // game time spent running (not paused)
    int height = 0;      // greatest height the world reached
    int score = 0;
    int coins = 0;  // coins touched
    int money = 0;  // coins held when the run ended
    int fallDeaths = 0;
    int spikeDeaths = 0;
    int revives = 0;
    int segments = 0;  // map segments placed during the run
    std::string end;   // "replay" or "session" (still going when the session ended)
};

struct RunStats {
    std::vector<RunRecord> runs;
    int fallDeaths = 0;
    int spikeDeaths = 0;
    int revives = 0;
    int replays = 0;
    std::array<int, kItemTypeCount> touched{};  // by ITEM_TYPE
    std::set<int> maps;                         // map indices seen as the current segment
    int segments = 0;                           // segments placed
    std::uint64_t frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<std::string> faults;  // flow faults, "t=12.50 s: ..."

    // Median of the runs' running time (0 without runs).
    double medianRunSeconds() const;
    int bestHeight() const;
    // A JSON object with every field above.
    std::string toJson() const;
};

}  // namespace sim
