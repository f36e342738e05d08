#include "sim/GameRules.h"

#include "game/actors/ItemType.h"
#include "sim/WorldSnapshot.h"

namespace sim {

bool bouncesHero(int kind) {
    switch (kind) {
        case ITEM_SMALLMONEY:
        case ITEM_BIGMONEY:
        case ITEM_SMALLMONEY1:
        case ITEM_BIGMONEY1:
        case ITEM_XIANGZI:
        case ITEM_TAIZI:
        case ITEM_DUNPAI:
        case ITEM_XIEZI:
        case ITEM_SAN:
        case ITEM_POWER:
        case ITEM_BLUESTAR:
        case ITEM_BLUESTAR2:
        case ITEM_QIQIU: return true;
        default: return false;
    }
}

bool staysAfterBounce(int kind) {
    return kind == ITEM_TAIZI || kind == ITEM_BLUESTAR || kind == ITEM_BLUESTAR2 ||
           kind == ITEM_XIANGZI;
}

float jumpFor(int kind, const WorldState& seen, bool& safeAfter) {
    safeAfter = kind == ITEM_POWER || kind == ITEM_DUNPAI;
    // The jump that puts the shoes on is not lengthened; the others under the shoes are, the
    // skill jump too.
    const float bonus = seen.shoes && kind != ITEM_XIEZI ? rules::kShoesBonus : 0.0f;
    if (kind == ITEM_POWER) return rules::kSkillJumpDistance + bonus;
    // A map's blue star (kind 9) gives the star jump like kind 15.
    const bool star = kind == ITEM_BLUESTAR || kind == ITEM_BLUESTAR2;
    return (star ? rules::kStarJumpDistance : rules::kBounceDistance) + bonus;
}

}  // namespace sim
