/*
 * Drives the manager of the climbing world: it places map segments, attaches and removes items,
 * moves the ground on jumps and falls, and decides what a hazard does to the hero. The checks go
 * in two ways: frames pass through the stage and play the moves and timers, or update(),
 * updateItemObj() and updateAutoMove() are called directly for exact limits. A jump goes through
 * addFoce(), which lowers the item ground to lift the hero, then turns into a fall that kills him
 * unless another jump follows. The clock is advanced by hand where random draws have to differ.
 */
#include "game/world/GroundManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "engine/actions/tween.h"
#include "engine/ui/widgets.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/screens/GameButtonLayer.h"
#include "game/world/MapData.h"
#include "game/world/MapManager.h"
#include "tests/game/SceneTestSupport.h"

namespace {

using gametest::framesIn;

class GroundManageTest : public gametest::SceneTest {
protected:
    GroundManageTest() {
        // A constructor cannot use ASSERT_, so a failed set-up just returns here and the tests
        // check game themselves first.
        if (!game) return;
        unpause();
        isolateHero();
    }

    // Seconds from a jump until its rise ends (frames of 1/60 s).
    double riseTime(JumpType type, float distance) {
        // A rise is over when getIsHeightCounting() drops. Whole frames are counted, so 0.4375 s
        // comes out as about 27 / 60 = 0.45. The limit of 600 frames, 10 s, keeps a rise that
        // never ends from hanging the run.
        ground->addFoce(type, distance);
        int n = 0;
        while (ground->getIsHeightCounting() && n < 600) {
            stage.stepFrame();
            ++n;
        }
        return n / 60.0;
    }
    // Seconds from the end of a rise until the hero dies.
    double fallTime() {
        int n = 0;
        while (!ground->isDead() && n < 600) {
            stage.stepFrame();
            ++n;
        }
        return n / 60.0;
    }
    void replay() {
        ground->doGameReplay();
        hero->doGameReplay();
        isolateHero();
    }
    // A placed (not yet attached) item of the current segment.
    ItemObj* placedItem() {
        for (const auto& obj : ground->getGroundItems())
            if (!obj->getHasAddToGround()) return obj.get();
        return nullptr;
    }
    void step() { ground->update(0.1f); }
    bool listed(const ItemObj* obj) const {
        const auto& items = ground->getGroundItems();
        return std::any_of(items.begin(), items.end(),
                           [obj](const auto& p) { return p.get() == obj; });
    }
};

TEST_F(GroundManageTest, SegmentsRunThroughTheRegularMapsOnceThenTheTransferMap) {
    ASSERT_NE(game, nullptr);
    // The first segment is in place before the test starts, so it is read ahead of the loop. With
    // 29 calls that gives 30 entries: the 29 regular maps and then map 0.
    std::vector<int> column{ground->getCurMapIndex()};
    for (int i = 0; i < 29; ++i) {
        if (i == 28) clock->time.seconds += 1;  // the next order is drawn at another time
        ground->initNextGround();
        column.push_back(ground->getCurMapIndex());
    }
    std::vector<int> firstOrder(column.begin(), column.begin() + 29);
    std::sort(firstOrder.begin(), firstOrder.end());
    std::vector<int> regular(29);
    std::iota(regular.begin(), regular.end(), 1);
    EXPECT_EQ(firstOrder, regular);
    EXPECT_EQ(column[29], 0);
    EXPECT_TRUE(ground->getZhongZhuanPlaced());

    // Copied because the next call draws a new order. The first entry of that order is used at
    // once, hence position 1.
    std::vector<int> before(ground->getGroundOrder(), ground->getGroundOrder() + 29);
    ground->initNextGround();
    EXPECT_FALSE(ground->getZhongZhuanPlaced());
    EXPECT_EQ(ground->getOrderPos(), 1);
    std::vector<int> after(ground->getGroundOrder(), ground->getGroundOrder() + 29);
    EXPECT_EQ(ground->getCurMapIndex(), after[0]);
    EXPECT_NE(after, before);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, regular);
}

TEST_F(GroundManageTest, APlacedSegmentSitsOneScreenAboveTheView) {
    ASSERT_NE(game, nullptr);
    ground->getItemGround()->setPositionY(-500);
    ground->creatItemGround(5);
    const MapData* map = MapManager::getInstance()->getMap(5);
    const auto& objects = MapManager::getInstance()->getItemGround(5);
    ASSERT_FALSE(objects.empty());
    for (std::size_t k = 0; k < objects.size(); ++k) {
        EXPECT_EQ(objects[k]->position().x, objects[k]->getPX());
        // With the ground 500 down, the view covers 500 to 1460 in ground coordinates; an item at
        // map height 100 lands at 100 + 500 + 960 = 1560, above the view's top.
        EXPECT_FLOAT_EQ(objects[k]->position().y, objects[k]->getPY() + 500 + 960);
        // Placing lists the item but does not attach it; updateItemObj() does that later.
        EXPECT_EQ(objects[k]->parent(), nullptr);
        EXPECT_TRUE(listed(objects[k].get()));
    }
    EXPECT_EQ(ground->getCurGroundHeight(), static_cast<int>(map->getCurMapContentSize().height));
    EXPECT_EQ(ground->getCurGroundMoved(), 0);
}

TEST_F(GroundManageTest, ItemsAttachFrom1160AboveAndLeave450Below) {
    ASSERT_NE(game, nullptr);
    const float h = 5000;
    // The view's bottom is now at y = h in ground coordinates and its top at h + 960, so 1160 is
    // 200 above the top.
    ground->getItemGround()->setPositionY(-h);
    ItemObj* obj = placedItem();
    ASSERT_NE(obj, nullptr);
    obj->setPositionY(h + 1161);
    ground->updateItemObj();
    EXPECT_FALSE(obj->getHasAddToGround());
    obj->setPositionY(h + 1160);
    ground->updateItemObj();
    EXPECT_TRUE(obj->getHasAddToGround());
    EXPECT_EQ(obj->parent(), ground->getItemGround());

    // At exactly 450 below, the item stays; one point further updateItemObj() gives it up and
    // doCleanDeadObj() takes it off the list and the ground. The two calls go in that order.
    obj->setPositionY(h - 450);
    ground->updateItemObj();
    ground->doCleanDeadObj();
    EXPECT_TRUE(listed(obj));
    EXPECT_EQ(obj->parent(), ground->getItemGround());
    obj->setPositionY(h - 451);
    ground->updateItemObj();
    ground->doCleanDeadObj();
    EXPECT_FALSE(listed(obj));
    EXPECT_EQ(obj->parent(), nullptr);
    EXPECT_FALSE(obj->isVisible());
}

TEST_F(GroundManageTest, AHiddenItemGoesAtTheNextStepEvenFarAboveTheView) {
    ASSERT_NE(game, nullptr);
    ItemObj* obj = placedItem();
    ASSERT_NE(obj, nullptr);
    // Height alone would keep it: at 100000 it is far above the view and not below it. Being
    // hidden is enough for the step to remove it.
    obj->setPositionY(100000);
    obj->setVisible(false);
    step();
    EXPECT_FALSE(listed(obj));
}

TEST_F(GroundManageTest, TheMagnetPullsCoinsWithin250VerticallyAt40PerFrame) {
    ASSERT_NE(game, nullptr);
    hero->setPosition(-4000, 420);  // far to the side: only the vertical distance counts
    std::vector<ItemObj*> coins;
    ItemObj* other = nullptr;
    // One map may not hold three coins and another item, so maps are added until the lot is found.
    for (int map = 1; map < kMapCount && (coins.size() < 3 || other == nullptr); ++map) {
        ground->creatItemGround(map);
        for (const auto& obj : ground->getGroundItems()) {
            if (obj->getHasAddToGround()) continue;
            if (isMoneyItem(obj->getItemType()) && coins.size() < 3) {
                if (std::find(coins.begin(), coins.end(), obj.get()) == coins.end())
                    coins.push_back(obj.get());
            } else if (!isMoneyItem(obj->getItemType()) && other == nullptr) {
                other = obj.get();
            }
        }
    }
    ASSERT_EQ(coins.size(), 3u);
    ASSERT_NE(other, nullptr);
    // The first two sit exactly 250 above and below the hero and count; 251 is out of reach. The
    // other item is just 10 away, so its kind is what keeps it still.
    coins[0]->setPosition(500, 420 + 250);
    coins[1]->setPosition(100, 420 - 250);
    coins[2]->setPosition(270, 420 + 251);
    other->setPosition(270, 420 + 10);

    ground->updateItemObj();  // magnet off: nothing is pulled
    for (ItemObj* c : coins) EXPECT_FALSE(c->getIsAutoMoving());
    ground->setMoenyAutoMove(true);
    ground->updateItemObj();
    EXPECT_TRUE(coins[0]->getIsAutoMoving());
    EXPECT_TRUE(coins[1]->getIsAutoMoving());
    EXPECT_FALSE(coins[2]->getIsAutoMoving());
    EXPECT_FALSE(other->getIsAutoMoving());

    const eng::Vec2 from = coins[0]->position();
    stage.stepFrame();
    const eng::Vec2 moved = coins[0]->position() - from;
    EXPECT_NEAR(moved.length(), 40, 1e-3);
    // The cross product of the move and the line to the hero is zero when they are parallel. It
    // grows with the length of that line, so the tolerance is scaled by it.
    const eng::Vec2 toHero = eng::Vec2{-4000, 420} - from;
    EXPECT_NEAR(moved.x * toHero.y - moved.y * toHero.x, 0,
                1e-2 * toHero.length());  // straight at it
    EXPECT_EQ(coins[0]->getAutoMoveTarget(), (eng::Vec2{-4000, 420}));
}

TEST_F(GroundManageTest, ABoxDropIsAlwaysOneOfTheSixPowerUps) {
    ASSERT_NE(game, nullptr);
    const std::set<int> allowed = {ITEM_DUNPAI, ITEM_XIEZI, ITEM_SAN,
                                   ITEM_CITIE,  ITEM_POWER, ITEM_QIQIU};
    std::set<int> seen;
    // The clock is set to a new time for each draw so the kinds vary; i = 2 gives 15838
    // microseconds. Over the 120 drops all six kinds have to turn up.
    for (int i = 0; i < 120; ++i) {
        clock->time.microseconds = (i * 7919) % 1'000'000;
        clock->time.seconds += 1;
        ground->creatNewItem({100, 100});
        const ItemObj* drop = ground->getGroundItems().back().get();
        ASSERT_TRUE(allowed.count(drop->getItemType())) << drop->getItemType();
        EXPECT_EQ(drop->tag(), drop->getItemType());
        seen.insert(drop->getItemType());
    }
    EXPECT_EQ(seen, allowed);
}

// A hazard's coins and a box's power-up, once they left play, come back as the next burst's
// or drop's, each as a newly made one would be; those still in play are never taken.
TEST_F(GroundManageTest, ItemsMadeInPlayAreTakenAgainOnlyOnceTheyLeftIt) {
    ASSERT_NE(game, nullptr);
    frames(1);  // the set-up's frame ends: what it made ahead is the manager's alone
    GameData* data = GameData::getInstance();
    auto burst = [&](eng::Vec2 at) {
        // The price is paid in so that the hit bursts into coins instead of killing the hero. List
        // entries from index before onwards are the coins; the spike is not among them.
        data->addMoney(rules::kHazardPrice);
        const std::size_t before = ground->getGroundItems().size();
        EXPECT_FALSE(touch(addItem(ITEM_DICI1, at)));
        const auto& items = ground->getGroundItems();
        std::set<ItemObj*> coins;
        for (std::size_t i = before; i < items.size(); ++i) coins.insert(items[i].get());
        EXPECT_EQ(coins.size(), static_cast<std::size_t>(rules::kBurstCoins));
        return coins;
    };
    auto leavePlay = [&](const std::set<ItemObj*>& objs) {
        for (ItemObj* obj : objs) obj->setVisible(false);
        step();
        frames(1);  // the autorelease pool lets go of the new ones
    };
    const std::set<ItemObj*> first = burst({200, 700});
    for (ItemObj* coin : first) {  // what play does to a coin: pulled, moved, scaled
        coin->setIsAutoMoving(true);
        coin->setPosition(coin->position() + eng::Vec2{33, -20});
        coin->setScale(0.4f);
    }
    // The first coins are still listed, so this burst has to be made of other objects. Later it
    // stays in play while the first coins are taken again.
    const std::set<ItemObj*> inPlay = burst({300, 800});
    for (ItemObj* coin : inPlay) EXPECT_FALSE(first.count(coin));
    leavePlay(first);
    const eng::Vec2 at{120, 650};
    const std::set<ItemObj*> again = burst(at);
    EXPECT_EQ(again, first);
    // A coin made from scratch at the same spot is the yardstick: the reused ones must have lost
    // the pull, the shift and the 0.4 scale given above.
    auto record = eng::make<Item>();  // the record a burst at `at` made its coins from
    record->setItemType(ITEM_BIGMONEY);
    record->setImgName(std::string(ITEM_NAMES[ITEM_BIGMONEY]));
    record->setPX(at.x);
    record->setPY(at.y);
    const ItemObj* fresh = ItemObj::creatObj(record.get());
    for (ItemObj* coin : again) {
        EXPECT_EQ(coin->position(), at);
        EXPECT_EQ(coin->getPX(), fresh->getPX());
        EXPECT_EQ(coin->getPY(), fresh->getPY());
        EXPECT_EQ(coin->scaleX(), fresh->scaleX());
        EXPECT_TRUE(coin->isVisible());
        EXPECT_TRUE(coin->getHasAddToGround());
        EXPECT_FALSE(coin->getIsAutoMoving());
        EXPECT_FALSE(coin->getCouldBeGet());
        EXPECT_EQ(coin->parent(), ground->getItemGround());
    }
    frames(framesIn(rules::kBurstSeconds) + 1);
    for (ItemObj* coin : again) EXPECT_TRUE(coin->getCouldBeGet());

    ground->creatNewItem({100, 100});
    ItemObj* drop = ground->getGroundItems().back().get();
    const ITEM_TYPE kind = drop->getItemType();
    leavePlay({drop});
    ItemObj* sameKind = nullptr;
    // The kind of a drop is drawn at random, so up to 60 draws are made at new times until the
    // kind comes up again; that first match has to be the very object that left.
    for (int i = 0; i < 60 && sameKind == nullptr; ++i) {
        clock->time.seconds += 1;
        ground->creatNewItem({140, 90});
        ItemObj* next = ground->getGroundItems().back().get();
        if (next->getItemType() == kind) sameKind = next;
    }
    ASSERT_NE(sameKind, nullptr);
    EXPECT_EQ(sameKind, drop);
    EXPECT_EQ(sameKind->position(), eng::Vec2(140, 90));
}

// Money, charges, shield, magnet and skill jump set the scene; the later fields are the outcome,
// with burst as the number of coins added to the list.
struct Hazard {
    const char* name;
    int money, wudi;
    bool shield, magnet, skill;
    // expected
    bool hidden, dead, bounced;
    int moneyAfter, wudiAfter, burst;
};

TEST_F(GroundManageTest, HazardIsAbsorbedPaidForOrFatal) {
    ASSERT_NE(game, nullptr);
    // The rows show what goes first. A skill jump, the magnet or a shield spares the charge; a
    // charge is used before coins (2 to 1, with 40 kept); without these, 35 coins pay for the hit
    // and 34 are not enough.
    const Hazard cases[] = {
        {"skill jump", 0, 1, false, false, true, true, false, false, 0, 1, 0},
        {"magnet", 0, 1, false, true, false, true, false, false, 0, 1, 0},
        {"shield", 40, 1, true, false, false, true, false, true, 40, 1, 0},
        {"invincibility charge", 40, 2, false, false, false, true, false, true, 40, 1, 0},
        {"34 coins", 34, 0, false, false, false, false, true, false, 34, 0, 0},
        {"35 coins", 35, 0, false, false, false, true, false, false, 0, 0, 8},
    };
    for (const Hazard& c : cases) {
        SCOPED_TRACE(c.name);
        replay();
        GameData* data = GameData::getInstance();
        data->reSetMoney();
        data->addMoney(c.money);
        // Adds the difference, possibly negative, so the count ends at c.wudi whatever the last
        // row left.
        data->addWudiCount(c.wudi - data->getWudiCount());
        if (c.shield) hero->addEffect(EFF_SAFE);
        if (c.magnet) ground->setMoenyAutoMove(true);
        if (c.skill) ground->addFoce(JUMP_SKILL, 3000);
        const bool countingBefore = ground->getIsHeightCounting();
        audio->clearEvents();
        const std::size_t listedBefore = ground->getGroundItems().size();

        const eng::Vec2 at{270, 900};
        ItemObj* spike = addItem(ITEM_DICI1, at);
        EXPECT_FALSE(touch(spike));
        EXPECT_EQ(spike->isVisible(), !c.hidden);
        EXPECT_EQ(ground->isDead(), c.dead);
        EXPECT_EQ(hero->getCurState() == HERO_DIE, c.dead);
        // A shield or a charge throws the hero up again, so a rise is under way; the other rows
        // leave the counting as it was.
        if (c.bounced) {
            EXPECT_TRUE(ground->getIsHeightCounting());
        } else if (!c.skill) {
            EXPECT_EQ(ground->getIsHeightCounting(), countingBefore);
        }
        EXPECT_EQ(data->getMoney(), c.moneyAfter);
        EXPECT_EQ(data->getWudiCount(), c.wudiAfter);
        if (c.name == std::string("invincibility charge")) {
            EXPECT_EQ(hero->getCurEffType(), EFF_SAFE);
            EXPECT_EQ(game->getButtonLayer()->getWudiLabel()->text(), "1");
        }
        const auto& items = ground->getGroundItems();
        ASSERT_EQ(items.size(), listedBefore + c.burst);
        if (c.burst == 0) continue;

        EXPECT_EQ(effects(), std::vector<std::string>{"music/zhangai.ogg"});
        EXPECT_EQ(game->getButtonLayer()->getMoneyLabel()->text(), "0");
        EXPECT_EQ(hero->getCurState(), HERO_FALL);  // the paid hit ends the ascent
        std::vector<ItemObj*> coins;
        for (std::size_t i = listedBefore; i < items.size(); ++i) coins.push_back(items[i].get());
        for (ItemObj* coin : coins) {
            EXPECT_EQ(coin->getItemType(), ITEM_BIGMONEY);
            EXPECT_EQ(coin->tag(), ITEM_BIGMONEY);
            EXPECT_FALSE(coin->getCouldBeGet());
            EXPECT_EQ(coin->parent(), ground->getItemGround());
        }
        frames(framesIn(0.2) + 1);
        // Eight coins in a ring of radius 150, 45 degrees apart, starting on the right: coin 2 is
        // at 90 degrees, (270, 900 + 150) = (270, 1050).
        for (std::size_t i = 0; i < coins.size(); ++i) {
            const float a = static_cast<float>(i) * 45 * 0.017453292f;
            EXPECT_NEAR(coins[i]->position().x, at.x + 150 * std::cos(a), 1e-3) << i;
            EXPECT_NEAR(coins[i]->position().y, at.y + 150 * std::sin(a), 1e-3) << i;
            EXPECT_TRUE(coins[i]->getCouldBeGet());
        }
    }
}

// distance is what the jump is asked for, lift what the ground really moves; they differ when the
// shoes are already on.
struct Move {
    const char* name;
    JumpType type;
    float distance;
    bool magnet, shoesBefore;
    double seconds;
    float lift;
};

TEST_F(GroundManageTest, EachJumpMovesTheWorldByItsDistanceInItsTime) {
    ASSERT_NE(game, nullptr);
    // The times follow from speeds: 800 points a second normally (350 / 800 = 0.4375), 1200 with
    // the magnet (1500 / 1200 = 1.25), 1000 with the shoes. Shoes already on add 200 to the
    // distance: 550 / 1000 = 0.55. A skill jump takes 2.25 s for 3000, and an unknown kind moves
    // like a normal one.
    const Move moves[] = {
        {"normal", JUMP_NORMAL, 350, false, false, 0.4375, 350},
        {"platform", JUMP_PLATFORM, 350, false, false, 0.4375, 350},
        {"normal with magnet", JUMP_NORMAL, 350, true, false, 0.291667, 350},
        {"star", JUMP_STAR, 1500, false, false, 1.875, 1500},
        {"star with magnet", JUMP_STAR, 1500, true, false, 1.25, 1500},
        {"skill", JUMP_SKILL, 3000, false, false, 2.25, 3000},
        {"first shoes", JUMP_SHOES, 350, false, false, 0.35, 350},
        {"under the shoes", JUMP_NORMAL, 350, false, true, 0.55, 550},
        {"star under the shoes", JUMP_STAR, 1500, false, true, 1.7, 1700},
        {"unknown kind", static_cast<JumpType>(9), 350, false, false, 0.4375, 350},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        replay();
        if (m.shoesBefore) ground->setUseShoesJump(true);
        if (m.magnet) ground->setMoenyAutoMove(true);
        const float zjFrom = ground->getZjGround()->position().y;
        const double t = riseTime(m.type, m.distance);
        EXPECT_NEAR(t, m.seconds, 1.5 / 60);
        // One frame into the fall the world has barely moved back.
        EXPECT_NEAR(height(), m.lift, 2);
        if (m.type == JUMP_SKILL) {
            EXPECT_FALSE(ground->isUseSkillJump());  // off as soon as the rise ends
            // The mid-ground is due to sink a tenth, 300 points, in 3.75 s; when the rise ends at
            // 2.25 s it must not be there yet.
            EXPECT_GT(ground->getZjGround()->position().y,
                      zjFrom - m.lift / 10);  // mid-ground takes 3.75 s
        }
        if (m.type == JUMP_STAR) {
            EXPECT_FALSE(ground->isUseStarJump());
        }
    }
}

TEST_F(GroundManageTest, TheShoesAndTheMagnetRestartTheirClocks) {
    ASSERT_NE(game, nullptr);
    ground->setUseShoesJump(true);
    ground->setMoenyAutoMove(true);
    // Sums of 0.1f are not exact, so the limit of 5 s is checked at 4.9 and 5.1 s.
    for (int i = 0; i < 49; ++i) ground->updateAutoMove(0.1f);
    EXPECT_TRUE(ground->isMoneyAutoMove());
    for (int i = 0; i < 2; ++i) ground->updateAutoMove(0.1f);
    EXPECT_FALSE(ground->isMoneyAutoMove());  // 5 s
    ground->setMoenyAutoMove(true);
    EXPECT_EQ(ground->getMoneyAutoMoveTime(), 0);
    // The shoes have already run for 5.1 s. Without a restart they would end within the next 95
    // steps, at 5.1 + 9.5 = 14.6 s; with one they are still on at 9.5 s and off at 10.1 s.
    ground->setUseShoesJump(true);
    for (int i = 0; i < 95; ++i) ground->updateAutoMove(0.1f);
    EXPECT_TRUE(ground->isUseShoesJump());
    for (int i = 0; i < 6; ++i) ground->updateAutoMove(0.1f);
    EXPECT_FALSE(ground->isUseShoesJump());  // 10 s
}

TEST_F(GroundManageTest, WithoutABounceTheHeroDiesWhenTheFallEnds) {
    ASSERT_NE(game, nullptr);
    riseTime(JUMP_NORMAL, 350);
    EXPECT_NEAR(fallTime(), 1.5, 2.0 / 60);
    EXPECT_EQ(hero->getCurState(), HERO_DIE);

    replay();
    hero->addEffect(EFF_PRCHT);
    riseTime(JUMP_NORMAL, 350);
    EXPECT_NEAR(fallTime(), 2.5, 2.0 / 60);

    replay();
    riseTime(JUMP_NORMAL, 350);
    // 0.1 s before the fall would kill him. After the bounce and 0.2 s more that moment has
    // passed, and the new rise of 0.4375 s is still counting.
    frames(framesIn(1.4));
    ground->addFoce(JUMP_NORMAL, 350);  // a bounce cancels the fall
    frames(framesIn(0.2));
    EXPECT_FALSE(ground->isDead());
    EXPECT_TRUE(ground->getIsHeightCounting());
}

TEST_F(GroundManageTest, DeadOrSkillJumpingTheJumpEntryChangesNothing) {
    ASSERT_NE(game, nullptr);
    ground->addFoce(JUMP_SKILL, 3000);
    frames(10);
    const float h = height();
    ground->addFoce(JUMP_STAR, 1500);
    EXPECT_FALSE(ground->isUseStarJump());
    EXPECT_EQ(hero->getCurState(), HERO_SKILL);
    // The frames already played are taken off and two added, so the check falls just after the
    // skill rise ends. A cut by the star jump would have left the world well off 3000.
    frames(framesIn(2.25) - 10 + 2);
    EXPECT_NEAR(height(), 3000, 5);  // the skill move was not cut short
    EXPECT_GT(h, 0);

    ground->callHeroDie();
    audio->clearEvents();
    // The fall is fetched under tag -1. Finding the same pointer after the refused jump shows that
    // the move was not replaced.
    eng::Tween* fall = ground->getItemGround()->actionByTag(-1);
    ASSERT_NE(fall, nullptr);
    ground->addFoce(JUMP_SKILL, 3000);
    EXPECT_FALSE(ground->isUseSkillJump());
    EXPECT_FALSE(ground->getIsHeightCounting());
    EXPECT_EQ(hero->getCurState(), HERO_DIE);
    EXPECT_EQ(ground->getItemGround()->actionByTag(-1), fall);  // the fall goes on
    EXPECT_FALSE(fall->isStopped());
    EXPECT_TRUE(effects().empty());
    ground->setGameFuhuo();
    EXPECT_FALSE(ground->isDead());
}

TEST_F(GroundManageTest, ScoreGrowsOnlyWithNewHeight) {
    ASSERT_NE(game, nullptr);
    GameData* data = GameData::getInstance();
    riseTime(JUMP_NORMAL, 350);
    const int afterRise = data->getScore();
    EXPECT_GT(afterRise, 0);
    // An ordinary rise scores in steps of 11, the skill jump further down in steps of 21.
    EXPECT_EQ(afterRise % 11, 0);
    // The last height tick falls within a frame or two of the top.
    EXPECT_NEAR(ground->getMaxHeight(), 350, 3);
    EXPECT_EQ(game->getButtonLayer()->getScoreLabel()->text(), std::to_string(afterRise));
    frames(framesIn(1.4));
    riseTime(JUMP_NORMAL, 350);  // climbs back, stays below the best height
    EXPECT_EQ(data->getScore(), afterRise);

    replay();
    // Clears the points of the first half, whose elevens would spoil the check for multiples of
    // 21.
    data->reSetScore();
    riseTime(JUMP_SKILL, 3000);
    EXPECT_GT(data->getScore(), 0);
    EXPECT_EQ(data->getScore() % 21, 0);
}

TEST_F(GroundManageTest, TheStepPublishesTheHeightAndPlacesTheNextSegment) {
    ASSERT_NE(game, nullptr);
    const int first = ground->getCurMapIndex();
    const int segment = ground->getCurGroundHeight();
    // One point short of the segment's height nothing is placed; reaching it exactly places the
    // next map and adds the segment to the passed height.
    ground->getItemGround()->setPositionY(-static_cast<float>(segment) + 1);
    step();
    EXPECT_EQ(ground->getCurMapIndex(), first);
    EXPECT_EQ(GameData::getInstance()->curHeight, segment - 1);
    ground->getItemGround()->setPositionY(-static_cast<float>(segment));
    step();
    EXPECT_NE(ground->getCurMapIndex(), first);
    EXPECT_EQ(ground->getPassedHeight(), segment);
    EXPECT_EQ(ground->getOrderPos(), 2);
}

TEST_F(GroundManageTest, PauseStopsMovesHeightCountAndTimers) {
    ASSERT_NE(game, nullptr);
    ground->addFoce(JUMP_NORMAL, 350);
    frames(10);
    game->setGamePause(true);
    const float h = height();
    const int score = GameData::getInstance()->getScore();
    ground->setMoenyAutoMove(true);
    // Longer than the magnet's 5 s, so a clock that ran on during the pause would have switched it
    // off.
    frames(framesIn(6));
    EXPECT_EQ(height(), h);
    EXPECT_EQ(GameData::getInstance()->getScore(), score);
    EXPECT_TRUE(ground->isMoneyAutoMove());
    game->setGamePause(false);
    // 10 frames of the 0.4375 s rise were played, about 0.17 s, so the remaining 0.27 s fits in
    // and the best height is the full 350.
    frames(framesIn(0.5));
    EXPECT_NEAR(ground->getMaxHeight(), 350, 3);
}

TEST_F(GroundManageTest, ReplayEmptiesTheWorldAndStartsANewOrderAtHeightZero) {
    ASSERT_NE(game, nullptr);
    ground->addFoce(JUMP_SKILL, 3000);
    ground->setMoenyAutoMove(true);
    ground->setUseShoesJump(true);
    // Still inside the 2.25 s skill jump, so the replay has a jump, both timers and a dead hero to
    // clear.
    frames(framesIn(1.5));
    ground->callHeroDie();
    clock->time.seconds += 3;
    ground->doGameReplay();
    EXPECT_EQ(height(), 0);
    EXPECT_EQ(ground->getZjGround()->position().y, 0);
    EXPECT_FALSE(ground->isDead());
    EXPECT_FALSE(ground->isUseSkillJump());
    EXPECT_FALSE(ground->isUseShoesJump());
    EXPECT_FALSE(ground->isMoneyAutoMove());
    EXPECT_FALSE(ground->getIsHeightCounting());
    EXPECT_EQ(ground->getMaxHeight(), 0);
    EXPECT_EQ(ground->getOrderPos(), 1);
    EXPECT_EQ(ground->getCurMapIndex(), ground->getGroundOrder()[0]);
    for (const auto& child : ground->getItemGround()->children())
        EXPECT_EQ(dynamic_cast<ItemObj*>(child.get()), nullptr);
    // The list must hold the new segment's items and none of the last run's.
    const auto& objects = MapManager::getInstance()->getItemGround(ground->getCurMapIndex());
    EXPECT_EQ(ground->getGroundItems().size(), objects.size());
}

}  // namespace
