// WorldSnapshot: what a player can see of the game at one moment, copied out of the live game
// (hero, items on screen, world offset, the timed states the HUD shows, money and charges) so
// bots and statistics can look back in time. Reading never changes the game. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "sim/GamePhase.h"

namespace eng {
class Stage;
}

namespace sim {

struct ItemView {
    const void* id = nullptr;  // identity across snapshots (never dereferenced)
    int kind = 0;              // ITEM_TYPE
    eng::Vec2 screen;          // centre on screen (design points)
    eng::Vec2 world;           // centre in the item layer
    eng::Size size;            // body size on screen
    bool visible = false;
    bool attached = false;
    bool takeable = false;
};

// Everything but the items: cheap to copy.
struct WorldState {
    std::uint64_t frame = 0;  // frames run when it was taken
    double time = 0;          // game time when it was taken
    GamePhase phase = GamePhase::None;
    bool hasGame = false;  // the fields below are only meaningful with a live game scene

    eng::Vec2 hero;      // centre on screen
    eng::Size heroBox;   // body size on screen
    int heroState = 0;   // HeroState
    int heroEffect = 0;  // HeroEffType
    float worldY = 0;    // screen y of the item layer's origin (minus the climbed height)
    int height = 0;      // climbed height
    int maxHeight = 0;
    int curMapIndex = 0;
    int passedHeight = 0;  // with the two below, changes whenever a segment is placed
    int orderPos = 0;
    bool transferPlaced = false;
    bool rising = false;  // a jump lifts the world
    bool dead = false;
    bool skill = false;
    bool star = false;
    bool shoes = false;
    float shoesTime = 0;
    bool magnet = false;
    float magnetTime = 0;      // seconds the magnet has been on
    float heroEffectTime = 0;  // seconds the hero's effect has been on

    int money = 0;
    int score = 0;
    int wudi = 0;
    int fuhuo = 0;
};

struct WorldSnapshot : WorldState {
    std::vector<ItemView> items;  // the ground manager's placed items, in its order
};

WorldSnapshot takeSnapshot(const eng::Stage& stage);
// The same into an existing snapshot, reusing its item storage (no allocation once it has grown
// to the number of placed items).
void takeSnapshot(const eng::Stage& stage, WorldSnapshot& into);

}  // namespace sim
