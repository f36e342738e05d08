#include "bench/sim/segment_trail.h"

#include "engine/scene/stage.h"
#include "game/actors/itemObj.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"
#include "sim/GamePhase.h"

namespace bench {

void SegmentTrail::observe(const eng::Stage& stage) {
    const GameScene* scene = sim::liveGameScene(stage);
    const GroundManage* ground = scene != nullptr ? scene->getGroundManage() : nullptr;
    if (ground == nullptr) return;
    const int passed = ground->getPassedHeight();
    const int orderPos = ground->getOrderPos();
    const bool transfer = ground->getZhongZhuanPlaced();
    if (ground == lastGround_ && passed == lastPassed_ && orderPos == lastOrderPos_ &&
        transfer == lastTransfer_)
        return;
    // The ground is laid anew for each run: the climbed height starts again from 0.
    if (ground != lastGround_ || passed < lastPassed_ || runs_.empty()) runs_.emplace_back();
    lastGround_ = ground;
    lastPassed_ = passed;
    lastOrderPos_ = orderPos;
    lastTransfer_ = transfer;
    // The segment just placed is the end of the item list: its items stand at py + its base.
    float base = -ground->getItemGround()->position().y + rules::kSegmentLift;
    if (const auto& items = ground->getGroundItems(); !items.empty())
        base = items.back()->position().y - items.back()->getPY();
    runs_.back().push_back({ground->getCurMapIndex(), base});
}

int segmentAt(const std::vector<PlacedSegment>& placed, float y) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(placed.size()); ++i)
        if (placed[static_cast<std::size_t>(i)].base <= y) found = i;
    return found;
}

}  // namespace bench
