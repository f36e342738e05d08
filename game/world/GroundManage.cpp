/*
 * Scrolls the world past the hero by moving two layers, the items and the mid-ground, down for a
 * jump and up for a fall. addFoce starts a jump, whose end calls moveEnd; that starts a fall,
 * which ends in callHeroDie unless another addFoce cancels it. The negated y of itemGround is the
 * height climbed, from which update decides what to attach, remove or pull and when to place the
 * next map segment. Items are first marked into deadItems and then cleaned, so groundItems does
 * not change while it is walked.
 */
#include "game/world/GroundManage.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/tween.h"
#include "engine/core/log.h"
#include "engine/core/portable_math.h"
#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/actors/itemObj.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/scene/ParticlePool.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/MapData.h"
#include "game/world/MapManager.h"
#include "game/world/Tools.h"

namespace {

constexpr const char* kHeightKey = "updateHeight";
constexpr int kItemGroundZ = 0;
constexpr int kZjGroundZ = -1;

constexpr int kRegularMapCount = 29;
constexpr int kZhongZhuanMap = 0;

constexpr ITEM_TYPE kBoxDrops[] = {ITEM_DUNPAI, ITEM_XIEZI, ITEM_SAN,
                                   ITEM_CITIE,  ITEM_POWER, ITEM_QIQIU};

// The game computes in float; the rules give fractional times in double.
constexpr float kJumpSecondsPerScreen = rules::kJumpSecondsPerScreen;
constexpr float kMagnetJumpSecondsPerScreen = rules::kMagnetJumpSecondsPerScreen;
constexpr float kFallSeconds = rules::kFallSeconds;
constexpr float kParachuteFallSeconds = rules::kParachuteFallSeconds;
// The mid-ground moves a tenth of the world's distance.
constexpr float kZjDivisor = 10;
constexpr float kZjFall = rules::kFallDistance / kZjDivisor;

// Items made in play that are kept to be taken again (more are made, and dropped, when play
// needs more at once): coins for kKeptBursts hazards' bursts and kKeptDropsEach power-ups of
// each kind; eight sessions of 600 s of busy play never needed more (docs/benchmarks.md).
constexpr int kKeptBursts = 4;
constexpr int kKeptDropsEach = 2;
constexpr std::size_t kMostKeptMade =
    rules::kBurstCoins * kKeptBursts + std::size(kBoxDrops) * kKeptDropsEach;

// An item object as a record of this kind with its lower-left corner at `corner` makes it.
ItemObj* makeItem(ITEM_TYPE kind, eng::Vec2 corner) {
    auto item = eng::make<Item>();
    item->setItemType(kind);
    item->setImgName(std::string(ITEM_NAMES[kind]));
    item->setPX(corner.x);
    item->setPY(corner.y);
    return ItemObj::creatObj(item.get());
}

// Removes each entry that points to obj and keeps the order of the rest. This can drop the last
// reference, so a caller that goes on using obj needs one held elsewhere.
void eraseAll(std::vector<eng::Ptr<ItemObj>>& list, const ItemObj* obj) {
    std::erase_if(list, [obj](const eng::Ptr<ItemObj>& p) { return p.get() == obj; });
}

}  // namespace

eng::Ptr<GroundManage> GroundManage::create() { return eng::make<GroundManage>(); }

eng::Ptr<GroundManage> GroundManage::creatWithLayer(GameScene* scene) {
    eng::Ptr<GroundManage> ground = create();
    if (!ground || !ground->initWithLayer(scene)) return nullptr;
    return ground;
}

GroundManage::GroundManage() = default;
GroundManage::~GroundManage() = default;

bool GroundManage::initWithLayer(GameScene* scene) {
    gameScene = scene;
    isPause = false;

    eng::Ptr<eng::Layer> items = eng::Layer::create();
    itemGround = items.get();
    addChild(itemGround, kItemGroundZ);
    eng::Ptr<eng::Layer> zj = eng::Layer::create();
    zjGround = zj.get();
    addChild(zjGround, kZjGroundZ);

    deadItems.clear();
    groundItems.clear();
    keepMadeItems();
    reserveForItems();

    initStartGroundIndex();
    initGroundData();
    schedule(kHeightKey, static_cast<float>(rules::kHeightCountSeconds),
             [this](float dt) { updateHeight(dt); });
    // The world starts paused; setPause(false) has to set it going.
    setPause(true);
    return true;
}

// ------------------------------------------------------------------ segments

void GroundManage::initStartGroundIndex() {
    orderCount = kRegularMapCount;
    // The order's block is kept from run to run: a reshuffle allocates nothing.
    if (DArray::getLenght(groundOrder.get()) != orderCount)
        groundOrder.reset(static_cast<int*>(DArray::array_new(sizeof(int), orderCount)));
    int* order = groundOrder.get();
    // The order holds 1 to 29 before the shuffle; map 0 is left out because initNextGround places
    // it between two rounds.
    for (int i = 0; i < orderCount; ++i) order[i] = i + 1;
    Tools::getRandomArrayInArray(order, orderCount);
    orderPos = 0;
    curMapIndex = order[0];
    creatItemGround(curMapIndex);
    orderPos = 1;
}

// A round is 30 segments: the 29 shuffled maps, then map 0 once orderPos has reached 29. The call
// after that reshuffles and places the first map of the next round. zhongZhuanPlaced tells these
// last two steps apart.
void GroundManage::initNextGround() {
    if (orderPos < orderCount) {
        curMapIndex = groundOrder.get()[orderPos];
        creatItemGround(curMapIndex);
        orderPos += 1;
    } else if (!zhongZhuanPlaced) {
        zhongZhuanPlaced = true;
        initZhongZhuanGround();
    } else {
        zhongZhuanPlaced = false;
        initStartGroundIndex();
    }
}

void GroundManage::initZhongZhuanGround() {
    constexpr int kZhongZhuanMaps[] = {kZhongZhuanMap};
    const int last = static_cast<int>(std::size(kZhongZhuanMaps)) - 1;
    curMapIndex = kZhongZhuanMaps[Tools::getRandomWithTime(0, last)];
    creatItemGround(kZhongZhuanMap);
}

// Lists a segment's objects at their new places and restarts the distance count. A missing map
// gives n = 0 and height 0, so the next update that finds curGroundMoved at 0 or more goes on to
// the following segment.
void GroundManage::creatItemGround(int mapIndex) {
    MapManager* maps = MapManager::getInstance();
    const MapData* map = maps->getMap(mapIndex);
    const auto& objects = maps->getItemGround(mapIndex);
    const std::size_t n = map ? std::min(map->getItems().size(), objects.size()) : 0;
    // itemGround lies at minus the height climbed: at y = -1000 the lift is 1000 + kSegmentLift.
    // The segment is thus placed relative to the present view, not to the end of the segment
    // before.
    const float lift = -itemGround->position().y + rules::kSegmentLift;
    for (std::size_t k = 0; k < n; ++k) {
        ItemObj* obj = objects[k].get();
        if (obj == nullptr) continue;
        // An object used again may still hang in the layer from its last placement; it must be
        // detached before updateItemObj can attach it anew.
        if (obj->parent() != nullptr) obj->removeFromParent();
        obj->initObj();
        // An object still listed from an earlier placement moves to this one.
        eraseAll(groundItems, obj);
        groundItems.emplace_back(obj);
        obj->setPosition(obj->getPX(), obj->getPY() + lift);
    }
    curGroundHeight = map ? static_cast<int>(map->getCurMapContentSize().height) : 0;
    curGroundMoved = 0;
}

// ------------------------------------------------------------------ items

void GroundManage::updateItemObj() {
    // The height climbed, as a y in itemGround's coordinates: with the layer at y = -500, h is 500
    // and an item at y 500 lies level with the parent's 0.
    const int h = static_cast<int>(-itemGround->position().y);
    Hero* hero = gameScene ? gameScene->getCurHero() : nullptr;
    for (const eng::Ptr<ItemObj>& ptr : groundItems) {
        ItemObj* obj = ptr.get();
        const int y = static_cast<int>(obj->position().y);
        // An attached item goes once it is more than kItemRemoveBelow under h. A hidden one goes
        // wherever it is, which is how creatCircleMoney gets rid of an item by hiding it. Both
        // wait in deadItems, since erasing here would break the loop over groundItems.
        if ((y < h - rules::kItemRemoveBelow && obj->getHasAddToGround() && !obj->getDead()) ||
            !obj->isVisible()) {
            obj->setDead(true);
            deadItems.push_back(ptr);
            continue;
        }
        if (y <= h + rules::kItemAttachAbove && !obj->getHasAddToGround() && !obj->getDead()) {
            obj->addToGround();
            obj->setCurLayerForm(this);
            itemGround->addChild(obj);
            if (eng::log::debugEnabled())
                eng::log::debug("GroundManage",
                                eng::log::format("%d", static_cast<int>(childCount())));
        }
        if (isMoneyAutoMove() && hero != nullptr) {
            // Brings the hero's y into the items' coordinates: 300 with the layer at -500 becomes
            // 800. Only the vertical distance is compared, so how far a coin is to the side does
            // not matter.
            const float heroY = hero->position().y - itemGround->position().y;
            if (!obj->getDead() && isMoneyItem(obj->getItemType()) && obj->getHasAddToGround() &&
                !obj->getIsAutoMoving() &&
                std::fabs(static_cast<float>(y) - heroY) <= rules::kMagnetReach) {
                obj->setIsAutoMoving(true);
            }
        }
    }
}

// The local pointer keeps the object alive after both lists have let go of it, until it is off the
// layer. eraseAll takes out repeated entries too, so an object listed twice is removed once.
void GroundManage::doCleanDeadObj() {
    while (!deadItems.empty()) {
        eng::Ptr<ItemObj> obj = deadItems.front();
        eraseAll(deadItems, obj.get());
        eraseAll(groundItems, obj.get());
        obj->reMoveFormGround();
    }
}

std::size_t GroundManage::mostItems() const {
    std::size_t n = kMostKeptMade;
    MapManager* maps = MapManager::getInstance();
    for (int i = 0; i < kMapCount; ++i) n += maps->getItemGround(i).size();
    return n;
}

void GroundManage::keepMadeItems() {
    if (!madeItems.empty()) return;
    madeItems.reserve(kMostKeptMade);
    auto keep = [this](ITEM_TYPE kind, int count) {
        for (int i = 0; i < count; ++i)
            if (ItemObj* obj = makeItem(kind, {0, 0})) madeItems.emplace_back(obj);
    };
    keep(ITEM_BIGMONEY, rules::kBurstCoins * kKeptBursts);
    for (ITEM_TYPE kind : kBoxDrops) keep(kind, kKeptDropsEach);
}

// List or attach the item before asking for another: until then its count is still 1 and the same
// kept item could be handed out again. When none is free a new one is made, and kept only while
// fewer than kMostKeptMade are held.
ItemObj* GroundManage::takeMadeItem(ITEM_TYPE kind, eng::Vec2 corner) {
    for (const eng::Ptr<ItemObj>& kept : madeItems) {
        // Free once it has left play: off the layer and listed nowhere else.
        if (kept->getItemType() != kind || kept->parent() != nullptr || kept->refCount() != 1)
            continue;
        kept->initAgainAt(corner);
        return kept.get();
    }
    ItemObj* obj = makeItem(kind, corner);
    if (obj != nullptr && madeItems.size() < kMostKeptMade) madeItems.emplace_back(obj);
    return obj;
}

// Sized once for the most items in play, so attaching, listing and removing them in play
// allocates nothing.
void GroundManage::reserveForItems() {
    const std::size_t most = mostItems();
    groundItems.reserve(most);
    deadItems.reserve(most);
    itemGround->reserveChildren(most + ParticlePool::kMostKept);  // coin bursts' sparkles too
}

void GroundManage::creatNewItem(eng::Vec2 position) {
    const int k = Tools::getRandomWithTime(0, static_cast<int>(std::size(kBoxDrops)) - 1);
    ItemObj* obj = takeMadeItem(kBoxDrops[k], position);
    if (obj == nullptr) return;
    obj->initObj();
    // This item is put on the layer at once, so it has to count as added already; otherwise
    // updateItemObj would add it a second time.
    obj->addToGround();
    obj->setPosition(position);
    obj->setCouldBeGet(false);
    groundItems.emplace_back(obj);
    itemGround->addChild(obj);
    obj->scaleApp();
}

// Settles what meeting a hazard costs, the first match deciding: nothing during a skill jump or
// while coins are pulled, a bounce under EFF_SAFE, one wudi count and a bounce, death when money
// is below kHazardPrice, and otherwise the price, an immediate fall and a ring of coins. Every
// case but death hides the item, and updateItemObj then removes it.
void GroundManage::creatCircleMoney(ItemObj* item, eng::Vec2 position) {
    Hero* hero = gameScene ? gameScene->getCurHero() : nullptr;
    GameData* data = GameData::getInstance();
    if (useSkillJump) {
        item->setVisible(false);
        return;
    }
    if (isMoneyAutoMove()) {
        item->setVisible(false);
        return;
    }
    if (hero != nullptr && hero->getCurEffType() == EFF_SAFE) {
        item->setVisible(false);
        addFoce(JUMP_NORMAL, rules::kBounceDistance);
        return;
    }
    if (data->getWudiCount() > 0) {
        data->addWudiCount(-1);
        item->setVisible(false);
        if (hero != nullptr) hero->addEffect(EFF_SAFE);
        addFoce(JUMP_NORMAL, rules::kBounceDistance);
        if (gameScene != nullptr) gameScene->refsh();
        return;
    }
    if (data->getMoney() < rules::kHazardPrice) {
        callHeroDie();
        return;
    }

    SoundManage::getInstance()->playEffect(SOUND_ZHANGAI);
    item->setVisible(false);
    moveEnd();
    data->addMoney(-rules::kHazardPrice);
    if (gameScene != nullptr) gameScene->refshMoney();

    for (int i = 0; i < rules::kBurstCoins; ++i) {
        // Whole degrees apart, as the burst has always been laid out.
        // NOLINTNEXTLINE(bugprone-integer-division)
        const float a = static_cast<float>(i * 360 / rules::kBurstCoins) * rules::kBurstDegree;
        // Coin 0 has angle 0 and heads for the point kBurstRadius to the right of position; the
        // others follow round the circle.
        const eng::Vec2 target{position.x + rules::kBurstRadius * eng::portable::cos(a),
                               position.y + rules::kBurstRadius * eng::portable::sin(a)};
        ItemObj* obj = takeMadeItem(ITEM_BIGMONEY, position);
        if (obj == nullptr) continue;
        obj->initObj();
        obj->addToGround();
        obj->setPosition(position);
        obj->setCouldBeGet(false);
        groundItems.emplace_back(obj);
        itemGround->addChild(obj);
        obj->doMoneyCircleMove(target);
    }
}

// ------------------------------------------------------------------ motion

void GroundManage::addFoce(JumpType type, float distance) {
    if (dead) return;
    if (useSkillJump) return;
    // Read before the switch below, so the jump that first turns the shoes on gets no bonus and
    // the ones after it do.
    if (useShoesJump) distance += rules::kShoesBonus;
    isHeightCounting = true;
    switch (type) {
        case JUMP_SHOES: setUseShoesJump(true); break;
        case JUMP_STAR: setUseStarJump(true); break;
        case JUMP_SKILL: setUseSkillJump(true); break;
        default: break;
    }
    // Stopping the layers also drops the call that closes their sequence, so a jump begun during a
    // fall cancels the pending callHeroDie. The flags are already set by now, because startMove
    // picks its timing by them.
    stopAllActions();
    itemGround->stopAllActions();
    zjGround->stopAllActions();
    startMove(distance);
    if (Hero* hero = gameScene ? gameScene->getCurHero() : nullptr) hero->addFoce(type, distance);
    if (BackGroundLayer* bg = gameScene ? gameScene->getBackGround() : nullptr)
        bg->callGroundMoveDown(distance);
}

// Time grows with distance: two screens take 2 x kJumpSecondsPerScreen. The mid-ground goes a
// tenth of the way, 100 for a jump of 1000. Skill and shoes jumps scale the world's time by their
// share while the mid-ground keeps the full t; moveEnd stops whatever is left of its move.
void GroundManage::startMove(float distance) {
    float t = distance / rules::kScreenHeight * kJumpSecondsPerScreen;
    const eng::Vec2 worldTo{0, itemGround->position().y - distance};
    const eng::Vec2 zjTo{0, zjGround->position().y - distance / kZjDivisor};
    auto end = [this] { moveEnd(); };
    if (useSkillJump) {
        itemGround->runAction(
            eng::sequence({eng::moveTo(t * rules::kSkillMoveShare / rules::kMoveShareOf, worldTo),
                           eng::call(end)}));
        zjGround->runAction(eng::moveTo(t, zjTo));
    } else if (useShoesJump) {
        itemGround->runAction(eng::sequence(
            {eng::eased(eng::moveTo(t * rules::kShoesMoveShare / rules::kMoveShareOf, worldTo),
                        eng::Ease::SineOut),
             eng::call(end)}));
        zjGround->runAction(eng::eased(eng::moveTo(t, zjTo), eng::Ease::SineOut));
    } else {
        // Skill and shoes jumps do not come this way, so they keep their own timing while coins
        // are pulled.
        if (isMoneyAutoMove()) t = distance / rules::kScreenHeight * kMagnetJumpSecondsPerScreen;
        itemGround->runAction(eng::sequence(
            {eng::eased(eng::moveTo(t, worldTo), eng::Ease::SineOut), eng::call(end)}));
        zjGround->runAction(eng::eased(eng::moveTo(t, zjTo), eng::Ease::SineOut));
    }
}

// Turns the rise into a fall, at the end of a jump or early when a hazard has been paid for. The
// fall covers kFallDistance however high the jump was; EFF_PRCHT only changes how long it takes.
// Height counting is switched off first, so falling earns no score.
void GroundManage::moveEnd() {
    isHeightCounting = false;
    stopAllActions();
    itemGround->stopAllActions();
    zjGround->stopAllActions();
    Hero* hero = gameScene ? gameScene->getCurHero() : nullptr;
    const float fall = hero != nullptr && hero->getCurEffType() == EFF_PRCHT ? kParachuteFallSeconds
                                                                             : kFallSeconds;
    itemGround->runAction(eng::sequence(
        {eng::eased(eng::moveTo(fall, {0, itemGround->position().y + rules::kFallDistance}),
                    eng::Ease::SineIn),
         eng::call([this] { callHeroDie(); })}));
    zjGround->runAction(eng::moveTo(fall, {0, zjGround->position().y + kZjFall}));
    if (hero != nullptr) hero->doFallDown();
    if (BackGroundLayer* bg = gameScene ? gameScene->getBackGround() : nullptr)
        bg->callGroundMoveUp(rules::kFallDistance);
    // The skill and star flags end with their jump. The shoes flag stays on, since it runs out by
    // time in updateAutoMove and can span several jumps.
    if (useSkillJump) setUseSkillJump(false);
    if (useStarJump) setUseStarJump(false);
}

// The flag makes addFoce ignore further jumps until setGameFuhuo or initGroundData clears it.
void GroundManage::callHeroDie() {
    dead = true;
    if (Hero* hero = gameScene ? gameScene->getCurHero() : nullptr) hero->callHeroDie();
}

void GroundManage::callGameOver() {
    if (gameScene != nullptr) gameScene->callGameOver();
}

void GroundManage::setGameFuhuo() { dead = false; }

void GroundManage::setMoenyAutoMove(bool on) {
    moneyAutoMove = on;
    moneyAutoMoveTime = 0;
}

void GroundManage::setUseSkillJump(bool on) {
    useSkillJump = on;
    skillJumpTime = 0;
    if (Hero* hero = gameScene ? gameScene->getCurHero() : nullptr) hero->setShowSkillBigJump(on);
    if (on) SoundManage::getInstance()->playEffect(SOUND_SKILL);
}

void GroundManage::setUseStarJump(bool on) {
    useStarJump = on;
    if (Hero* hero = gameScene ? gameScene->getCurHero() : nullptr) hero->setShowSkillBigJump(on);
}

// Each call sets the time back to 0, so a JUMP_SHOES while the shoes are on gives them their full
// duration again.
void GroundManage::setUseShoesJump(bool on) {
    useShoesJump = on;
    shoesJumpTime = 0;
    if (Hero* hero = gameScene ? gameScene->getCurHero() : nullptr) hero->setShowShoesJump(on);
    if (on) SoundManage::getInstance()->playEffect(SOUND_SHOES);
}

// All three are switched together: the moves run on the two layers, and the height count is
// scheduled on this node.
void GroundManage::setPause(bool p) {
    isPause = p;
    eng::Node* parts[] = {itemGround, zjGround, this};
    for (eng::Node* n : parts) {
        if (p) {
            n->pause();
        } else {
            n->resume();
        }
    }
}

void GroundManage::doGameReplay() {
    curGroundMoved = 0;
    while (!groundItems.empty()) {
        eng::Ptr<ItemObj> obj = groundItems.front();
        groundItems.erase(groundItems.begin());
        if (obj->getHasAddToGround()) obj->reMoveFormGround();
    }
    // Finds coins that are still on the layer but no longer listed. They are gathered first,
    // because removing one here would change the child list being walked.
    for (const eng::Ptr<eng::Node>& child : itemGround->children()) {
        if (child->tag() != ITEM_BIGMONEY) continue;
        if (auto* obj = dynamic_cast<ItemObj*>(child.get())) deadItems.emplace_back(obj);
    }
    doCleanDeadObj();
    groundItems.clear();
    zjGround->removeAllChildren();
    // Has to come before initStartGroundIndex: creatItemGround works the lift out from
    // itemGround's y, which must be back at 0 by then.
    initGroundData();
    initStartGroundIndex();
    stopAllActions();
}

void GroundManage::initGroundData() {
    dead = false;
    maxHeight = 0;
    isHeightCounting = false;
    zhongZhuanPlaced = false;
    curGroundMoved = 0;
    passedHeight = 0;
    setMoenyAutoMove(false);
    setUseSkillJump(false);
    setUseShoesJump(false);
    setUseStarJump(false);
    // The world goes back to its start in one step (a new run), not scrolling there.
    jumpTo({position().x, 0});
    zjGround->jumpTo({zjGround->position().x, 0});
    itemGround->jumpTo({itemGround->position().x, 0});
    // A move left running would carry the layers away from 0 again.
    zjGround->stopAllActions();
    itemGround->stopAllActions();
}

// ------------------------------------------------------------------ steps

void GroundManage::update(float dt) {
    updateAutoMove(dt);
    updateItemObj();
    doCleanDeadObj();
    updateCameraBox();
    // Take a first segment 960 high and the world at -1000: curGroundMoved is 1000, so
    // passedHeight becomes 960 and the next segment is placed. If the world stays there, the next
    // update counts 40 into it. At most one segment is placed per update.
    if (curGroundMoved >= curGroundHeight) {
        passedHeight += curGroundHeight;
        initNextGround();
    }
    GameData::getInstance()->curHeight = static_cast<int>(-itemGround->position().y);
}

void GroundManage::updateAutoMove(float dt) {
    if (moneyAutoMove) {
        moneyAutoMoveTime += dt;
        if (moneyAutoMoveTime >= moneyAutoMoveDuration) setMoenyAutoMove(false);
    }
    if (useSkillJump) {
        skillJumpTime += dt;
        // Running out clears the flag but not the move: the layers finish their course and moveEnd
        // follows as planned, while addFoce accepts new jumps again.
        if (skillJumpTime >= skillJumpDuration) setUseSkillJump(false);
    }
    if (useShoesJump) {
        shoesJumpTime += dt;
        if (shoesJumpTime >= shoesJumpDuration) setUseShoesJump(false);
    }
}

void GroundManage::updateCameraBox() {
    curGroundMoved = static_cast<int>(-itemGround->position().y - static_cast<float>(passedHeight));
}

// Adds a fixed score per count, whatever the distance, and only above the best height of the run:
// with maxHeight at 500, h = 500 adds nothing and h = 501 adds a full count. Height regained after
// a fall is therefore not paid twice.
void GroundManage::updateHeight(float /*dt*/) {
    if (!isHeightCounting) return;
    const int h = static_cast<int>(-itemGround->position().y);
    if (h > maxHeight) {
        GameData::getInstance()->addScore(useSkillJump ? rules::kSkillScorePerCount
                                                       : rules::kScorePerCount);
        if (gameScene != nullptr) gameScene->refshHeight();
        maxHeight = h;
    }
}
