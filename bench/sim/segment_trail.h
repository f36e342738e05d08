// SegmentTrail: the map segments each run of a session placed, in order, with the height of the
// item layer's line their rows stand on (a segment's row r lies at that height + 960 - 60 r).
// Watches the game's ground manager after every frame; a run's list starts when the ground is
// laid anew for a run (a replay) and runs on through revives. Read-only.
#pragma once

#include <vector>

namespace eng {
class Stage;
}

namespace bench {

struct PlacedSegment {
    int map = 0;
    float base = 0;  // height of the segment's py 0 in the item layer
};

class SegmentTrail final {
public:
    void observe(const eng::Stage& stage);
    // Per run, in the order the runs started (the first is the ground the game starts with).
    const std::vector<std::vector<PlacedSegment>>& runs() const { return runs_; }

private:
    std::vector<std::vector<PlacedSegment>> runs_;
    int lastPassed_ = -1, lastOrderPos_ = -1;
    bool lastTransfer_ = false;
    const void* lastGround_ = nullptr;
};

// The segment of `placed` that holds the height `y` of the item layer (the last one placed at
// or below it); -1 when y lies below the first.
int segmentAt(const std::vector<PlacedSegment>& placed, float y);

}  // namespace bench
