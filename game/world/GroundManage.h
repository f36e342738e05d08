// GroundManage: the world the hero climbs through. Chains map segments into an endless
// column, attaches items as they come near the view and removes them below it, pulls coins
// with the magnet, creates box power-ups and resolves hazards; moves the world for every jump,
// slides it back after each, runs the timed states and counts the height into the score.
// The item layer's y is minus the climbed height. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "game/actors/ItemType.h"
#include "game/data/GameRules.h"
#include "game/scene/GameEnums.h"
#include "game/world/DArray.h"

class GameScene;
class ItemObj;

class GroundManage final : public eng::Layer {
public:
    static eng::Ptr<GroundManage> create();
    // The manager with its set-up done, or null. The returned Ptr is the creator's reference.
    static eng::Ptr<GroundManage> creatWithLayer(GameScene* scene);

    GroundManage();
    ~GroundManage() override;

    bool initWithLayer(GameScene* scene);

    // --- segments and items ---
    void initStartGroundIndex();
    void initNextGround();
    void initZhongZhuanGround();
    void creatItemGround(int mapIndex);
    void updateItemObj();
    void doCleanDeadObj();
    eng::Layer* getItemGround() const { return itemGround; }
    eng::Layer* getZjGround() const { return zjGround; }
    void creatNewItem(eng::Vec2 position);
    void creatCircleMoney(ItemObj* item, eng::Vec2 position);
    // The most items that can be in play at once: every map segment's objects and the items
    // kept for bursts and drops (what the layer, the lists and the contact world are sized for).
    std::size_t mostItems() const;

    // --- motion, timed states and height ---
    void addFoce(JumpType type, float distance);
    void moveEnd();
    void callHeroDie();
    void callGameOver();
    void setGameFuhuo();
    bool isDead() const { return dead; }
    bool isUseSkillJump() const { return useSkillJump; }
    bool isUseStarJump() const { return useStarJump; }
    bool isUseShoesJump() const { return useShoesJump; }
    bool isMoneyAutoMove() const { return moneyAutoMove; }
    void setMoenyAutoMove(bool on);
    void setUseSkillJump(bool on);
    void setUseStarJump(bool on);
    void setUseShoesJump(bool on);
    void setPause(bool p);
    bool getIsPause() const { return isPause; }
    void doGameReplay();
    void initGroundData();
    // The update step, every 0.1 s from the game scene's tick.
    void update(float dt) override;
    void updateAutoMove(float dt);
    void updateCameraBox();
    // The height count, every 1/30 s on the manager's own schedule.
    void updateHeight(float dt);

    // --- read-only views for the screens and tests ---
    const std::vector<eng::Ptr<ItemObj>>& getGroundItems() const { return groundItems; }
    const int* getGroundOrder() const { return groundOrder.get(); }
    int getOrderPos() const { return orderPos; }
    int getCurMapIndex() const { return curMapIndex; }
    int getCurGroundHeight() const { return curGroundHeight; }
    int getCurGroundMoved() const { return curGroundMoved; }
    int getPassedHeight() const { return passedHeight; }
    int getMaxHeight() const { return maxHeight; }
    bool getIsHeightCounting() const { return isHeightCounting; }
    bool getZhongZhuanPlaced() const { return zhongZhuanPlaced; }
    float getMoneyAutoMoveTime() const { return moneyAutoMoveTime; }
    float getSkillJumpTime() const { return skillJumpTime; }
    float getShoesJumpTime() const { return shoesJumpTime; }

private:
    void startMove(float distance);
    // Items made in play (a hazard's coins, a box's power-up) are kept when they leave it, so
    // the next burst or drop takes one again instead of building it; some are made at set-up.
    void keepMadeItems();
    ItemObj* takeMadeItem(ITEM_TYPE kind, eng::Vec2 corner);
    void reserveForItems();

    bool isPause = true;
    eng::Layer* zjGround = nullptr;
    eng::Layer* itemGround = nullptr;
    std::vector<eng::Ptr<ItemObj>> groundItems;
    std::vector<eng::Ptr<ItemObj>> deadItems;
    std::vector<eng::Ptr<ItemObj>> madeItems;      // free when nothing else holds them
    std::unique_ptr<int, DArrayFree> groundOrder;  // length-prefixed
    int orderPos = 0;
    int curMapIndex = 0;
    int curGroundHeight = 0;
    bool zhongZhuanPlaced = false;
    int curGroundMoved = 0;
    int passedHeight = 0;
    int orderCount = 29;
    bool moneyAutoMove = false;
    float moneyAutoMoveTime = 0;
    float moneyAutoMoveDuration = rules::kMagnetSeconds;
    bool useSkillJump = false;
    float skillJumpTime = 0;
    float skillJumpDuration = rules::kSkillJumpSeconds;
    bool useStarJump = false;
    bool useShoesJump = false;
    float shoesJumpTime = 0;
    float shoesJumpDuration = rules::kShoesSeconds;
    bool isHeightCounting = false;
    int maxHeight = 0;
    bool dead = false;
    GameScene* gameScene = nullptr;
};
