// Enumerations shared by the game scene, the world, the hero and the HUD: the kind of a jump
// and the HUD item indicator to show. Plain ints (fixed to int, so any value a caller passes is
// a valid one), as they index tables and travel as tags.
#pragma once

enum JumpType : int {
    JUMP_NORMAL = 0,
    JUMP_PLATFORM = 1,
    JUMP_SHOES = 2,
    JUMP_STAR = 3,
    JUMP_SKILL = 4,
};

enum ItemShow : int {
    ITEM_SHOW_MAGNET = 0,
    ITEM_SHOW_SHIELD = 1,
    ITEM_SHOW_SKILL = 2,
    ITEM_SHOW_PARACHUTE = 3,
    ITEM_SHOW_SHOES = 4,
    ITEM_SHOW_BALLOON = 5,
    ITEM_SHOW_NONE = 6,
};
