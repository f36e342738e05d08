// ChainSearch: how high a chain of bounces can take the hero after a bounce it is about to make.
// From the snapshot and the motion model it follows the world's offset through each further
// bounce (the game's jump rules), and lets a bounce count only when the hero can get there in
// time and the way there keeps clear of the spikes it is not protected against. Items used by
// a chain are not used again (coins vanish). Pure computation; bounded by a node budget.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "sim/FlightScan.h"
#include "sim/WorldMotion.h"
#include "sim/WorldSnapshot.h"

namespace sim {

class ChainSearch final {
public:
    struct Limits {
        double lead = 0.15;           // seconds after a bounce before the hero steers anew
        double speed = 900;           // points per second sideways
        double spikesSafeUntil = 0;   // seconds after the snapshot during which spikes are harmless
        bool spikesHarmless = false;  // an invincibility charge would take the hit
        int depth = 3;                // bounces after the first
        int budget = 40;              // nodes expanded per search
    };
    struct Result {
        float apex = 0;         // highest screen y (at the snapshot) plus the jump, of any chain
        bool followed = false;  // some further bounce was found
    };

    // Gathers the items once for several searches on the same snapshot. The snapshot and the
    // motion must stay as they are until the next reset; storage is kept from one reset to the
    // next.
    void reset(const WorldSnapshot& seen, const WorldMotion& motion, const Limits& limits);

    static constexpr int kCurveSamples = flight::kSamples;

    // Chains after bouncing off `first` `at` seconds after the snapshot with a jump of `jump`.
    Result after(const ItemView& first, double at, float jump);

private:
    struct Entry {
        const ItemView* item;
        float x, y;
        float halfW, reachY;
        float jump;
        bool safeAfter;  // spikes are harmless after this bounce
    };
    struct Hop {
        double at;
        float jump;
        int entry;  // index into bouncers_, -1 for the first
        float x, y;
        // The world's offset change at the bounce: the previous bounce's flight holds it at the
        // sample the hero gets there (the first bounce's comes from the motion model).
        float base = 0;
    };
    static constexpr int kMaxChildren = 12;
    static constexpr int kMaxSpikes = 48;
    // When a spike is at the hero's height during a flight: up to two runs of samples.
    struct Crossing {
        int from[2];
        int to[2];
        const Entry* spike;
        float toSpike;  // the shorter way from the bounce's x to the spike's
    };
    // The world's offset through the flight after one bounce, sampled, and when the spikes
    // cross the hero's height during it (worked out on first need).
    struct Flight {
        std::array<float, kCurveSamples> off;
        int samples = 0;
        float lowOff = 1e9f, highOff = -1e9f;
        int lowest = 0;    // the move's end: the offset falls until here, then rises
        int safeFrom = 0;  // samples before this one have spikes harmless
        bool crossed = false;
        int crossings = 0;  // spikes that cross, listed first in spikeWhen
        std::array<Crossing, kMaxSpikes> spikeWhen;
    };
    float expand(int n, int depth, bool& followed);
    // The offsets `base` plus the jump's curve for the first `samples` samples, and their
    // extremes.
    static void fillFlight(float base, const std::array<float, kCurveSamples>& curve, int samples,
                           Flight& f);
    // The bouncing items met during the flight after hop n-1 that no earlier hop used, at most
    // kMaxChildren of them (the highest): (y, index into bouncers_).
    int gatherKids(int n, const Flight& f,
                   std::array<std::pair<float, int>, kMaxChildren>& kids) const;
    void crossSpikes(const Hop& last, Flight& f) const;
    // The highest a chain can get by bouncing off bouncer `child` and at most once more: its
    // own apex or that of an item it can reach in one bounce (worked out once per reset).
    float reachableApex(int child);
    // The sample at which the hero, starting from hop n-1, meets bouncer `child` with a way
    // there clear of spikes; -1 when it cannot.
    int reachAt(int n, Flight& f, int child) const;
    // The world's move after a bounce of `jump`, sampled every 1/30 s (kept per jump length).
    const std::array<float, kCurveSamples>& jumpCurve(float jump);
    struct Curve {
        float jump = 0;
        std::array<float, kCurveSamples> off{};
    };
    std::vector<Curve> curves_;
    // The curves stay from one reset to the next while the jumps' shape does.
    WorldMotion::JumpShape curveShape_;
    bool haveCurves_ = false;

    const WorldSnapshot* seen_ = nullptr;
    const WorldMotion* motion_ = nullptr;
    Limits limits_;
    std::vector<Entry> bouncers_;
    std::vector<Entry> spikes_;
    std::vector<float> bouncerY_, bouncerReach_;  // bouncers_' y and reachY
    std::vector<float> apexBound_;                // reachableApex per bouncer, NaN until asked
    Hop hops_[8];
    // How far the hero has moved sideways k samples after a bounce (the same for every hop).
    std::array<float, kCurveSamples> moved_{};
    int budget_ = 0;
};

}  // namespace sim
