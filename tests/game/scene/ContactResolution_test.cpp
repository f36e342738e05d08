/*
 * Checks what touching each kind of item does to the hero, the world, the coins, the sounds and
 * the indicators on the game screen. The fixture starts an unpaused game with the hero isolated; a
 * test then places an item with addItem, plays the contact with touch and reads the outcome from
 * the scene, the ground, the hero, GameData and the recorded audio. Some contacts are built by
 * hand to give the handler partners it must ignore, and the last test leaves the report to the
 * physics step. Coins, jump flags and sounds outlast a contact, so a test that runs several cases
 * has to reset them in between.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/screens/GameButtonLayer.h"
#include "tests/game/SceneTestSupport.h"

namespace {

using gametest::framesIn;

class ContactTest : public gametest::SceneTest {
protected:
    // A constructor cannot use the fatal ASSERT macros, so a game that failed to open just ends
    // the setup here, and the tests check `game` before using it.
    ContactTest() {
        if (!game) return;
        unpause();
        isolateHero();
    }
    bool indicator(ItemShow which) const {
        return game->getButtonLayer()->getIndicator(which)->isVisible();
    }
};

// The jump a contact is expected to give. None means the ground is not counting height; Rise means
// it is, with none of the star, skill and shoes flags set; the other three mean it is counting
// with exactly their own flag set.
enum class Jump { None, Rise, Star, Skill, Shoes };

struct Rule {
    const char* name;
    ITEM_TYPE kind;
    // Whether the contact takes the item off the screen; stars and the springboard stay.
    bool hidden;
    Jump jump;
    const char* sound;  // "" for none
    int money;
    HeroEffType effect;
    ItemShow indicator;  // ITEM_SHOW_NONE for none
};

TEST_F(ContactTest, EachKindHasItsEffect) {
    ASSERT_NE(game, nullptr);
    const Rule rules[] = {
        {"small coin", ITEM_SMALLMONEY, true, Jump::Rise, "music/sfx_coinpickup.ogg", 1, EFF_NONE,
         ITEM_SHOW_NONE},
        {"big coin", ITEM_BIGMONEY, true, Jump::Rise, "music/sfx_coinpickup.ogg", 1, EFF_NONE,
         ITEM_SHOW_NONE},
        {"small coin 1", ITEM_SMALLMONEY1, true, Jump::Rise, "music/sfx_coinpickup.ogg", 1,
         EFF_NONE, ITEM_SHOW_NONE},
        {"big coin 1", ITEM_BIGMONEY1, true, Jump::Rise, "music/sfx_coinpickup.ogg", 1, EFF_NONE,
         ITEM_SHOW_NONE},
        {"star", ITEM_BLUESTAR2, false, Jump::Star, "", 0, EFF_NONE, ITEM_SHOW_SKILL},
        {"map star", ITEM_BLUESTAR, false, Jump::Star, "", 0, EFF_NONE, ITEM_SHOW_SKILL},
        {"balloon", ITEM_QIQIU, true, Jump::Rise, "music/qiqiu.ogg", 0, EFF_NONE,
         ITEM_SHOW_BALLOON},
        {"parachute", ITEM_SAN, true, Jump::Rise, "music/san.ogg", 0, EFF_PRCHT,
         ITEM_SHOW_PARACHUTE},
        {"shield", ITEM_DUNPAI, true, Jump::Rise, "", 0, EFF_SAFE, ITEM_SHOW_SHIELD},
        {"shoes", ITEM_XIEZI, true, Jump::Shoes, "music/shoes.ogg", 0, EFF_SHOE, ITEM_SHOW_SHOES},
        {"magnet", ITEM_CITIE, true, Jump::None, "", 0, EFF_NONE, ITEM_SHOW_MAGNET},
        {"power", ITEM_POWER, true, Jump::Skill, "music/skill.ogg", 0, EFF_NONE, ITEM_SHOW_SKILL},
        {"springboard", ITEM_TAIZI, false, Jump::Rise, "music/tanhuang.ogg", 0, EFF_NONE,
         ITEM_SHOW_NONE},
        {"nothing", ITEM_NULL, false, Jump::None, "", 0, EFF_NONE, ITEM_SHOW_NONE},
    };
    // All rows share one scene, so everything a contact can change is put back first.
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        ground->doGameReplay();
        hero->doGameReplay();
        isolateHero();
        game->setShowPickMoney(false);
        game->showItemInTop(false, ITEM_SHOW_NONE);
        // Coins add up in GameData: without this reset the second coin row would read 2 where it
        // expects 1.
        GameData::getInstance()->reSetMoney();
        audio->clearEvents();

        ItemObj* item = addItem(r.kind, {270, 700});
        EXPECT_FALSE(touch(item));
        EXPECT_EQ(item->isVisible(), !r.hidden);
        EXPECT_EQ(ground->getIsHeightCounting(), r.jump != Jump::None);
        EXPECT_EQ(ground->isUseStarJump(), r.jump == Jump::Star);
        EXPECT_EQ(ground->isUseSkillJump(), r.jump == Jump::Skill);
        EXPECT_EQ(ground->isUseShoesJump(), r.jump == Jump::Shoes);
        EXPECT_EQ(ground->isMoneyAutoMove(), r.kind == ITEM_CITIE);
        EXPECT_EQ(GameData::getInstance()->getMoney(), r.money);
        EXPECT_EQ(hero->getCurEffType(), r.effect);
        EXPECT_EQ(hero->getIsScaleBig(), r.kind == ITEM_QIQIU);
        // ITEM_SHOW_NONE follows the real indicators, so it serves as the loop's end and as "no
        // indicator": a row holding it never equals k, and every indicator must then be hidden.
        // For the other rows exactly one may show.
        for (int k = 0; k < ITEM_SHOW_NONE; ++k)
            EXPECT_EQ(indicator(static_cast<ItemShow>(k)), k == r.indicator) << k;
        // A shoes pickup sounds twice: the pickup and the start of the shoes.
        std::vector<std::string> sounds;
        // A silent row leaves the list empty, so any recorded sound fails it. The shoes row
        // expects "music/shoes.ogg" twice.
        if (*r.sound) sounds.assign(r.kind == ITEM_XIEZI ? 2 : 1, r.sound);
        EXPECT_EQ(effects(), sounds);
    }
}

TEST_F(ContactTest, HiddenAndNotYetTakeableItemsAndNonHeroPartnersAreIgnored) {
    ASSERT_NE(game, nullptr);
    ItemObj* taken = addItem(ITEM_SMALLMONEY, {270, 700});
    taken->setVisible(false);
    ItemObj* bursting = addItem(ITEM_BIGMONEY, {270, 700});
    bursting->setCouldBeGet(false);
    ItemObj* growing = addItem(ITEM_DUNPAI, {270, 700});
    growing->setCouldBeGet(false);
    for (ItemObj* item : {taken, bursting, growing}) EXPECT_FALSE(touch(item));
    // This coin is visible and can be taken, so in the contacts below it is the pairing alone that
    // keeps it from being collected.
    ItemObj* other = addItem(ITEM_SMALLMONEY, {270, 700});
    eng::Contact itemItem{static_cast<eng::PhysicsBody*>(other->body()),
                          static_cast<eng::PhysicsBody*>(bursting->body())};
    EXPECT_FALSE(game->onContactBegin(itemItem));
    // The order of the bodies matters: with the hero first and the coin second, the handler must
    // leave the coin alone.
    eng::Contact heroFirst{static_cast<eng::PhysicsBody*>(hero->body()),
                           static_cast<eng::PhysicsBody*>(other->body())};
    EXPECT_FALSE(game->onContactBegin(heroFirst));
    EXPECT_FALSE(game->onContactBegin(eng::Contact{nullptr, nullptr}));

    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(bursting->isVisible());
    EXPECT_TRUE(growing->isVisible());
    EXPECT_EQ(GameData::getInstance()->getMoney(), 0);
    EXPECT_EQ(hero->getCurEffType(), EFF_NONE);
    EXPECT_FALSE(ground->getIsHeightCounting());
    EXPECT_TRUE(effects().empty());
}

TEST_F(ContactTest, TwoCoinsInOneStepBothCountWithRisingSounds) {
    ASSERT_NE(game, nullptr);
    // No frame runs between the two touches, so both fall into the same step. Each coin adds 1
    // whatever its size, and the second one plays the next sound of the series.
    touch(addItem(ITEM_SMALLMONEY, {270, 700}));
    touch(addItem(ITEM_BIGMONEY, {280, 700}));
    EXPECT_EQ(GameData::getInstance()->getMoney(), 2);
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"music/sfx_coinpickup.ogg", "music/sfx_coinpickup1.ogg"}));
    EXPECT_EQ(game->getButtonLayer()->getMoneyLabel()->text(), "2");
}

TEST_F(ContactTest, ABoxBreaksOnlyWhenStruckFromAbove) {
    ASSERT_NE(game, nullptr);
    // At height 0 the item layer and the scene share their origin, so the y values of the hero and
    // the box can be compared directly: 420 against 500.
    GameData::getInstance()->curHeight = 0;
    hero->setPositionY(420);
    ItemObj* box = addItem(ITEM_XIANGZI, {270, 500});  // above the hero: struck from below
    // Counted after the box was added, so any growth would be a drop. A strike from below still
    // makes the hero rise, but breaks nothing.
    const std::size_t before = ground->getGroundItems().size();
    touch(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(ground->getIsHeightCounting());
    EXPECT_EQ(ground->getGroundItems().size(), before);

    ground->doGameReplay();
    hero->setPositionY(420);
    box = addItem(ITEM_XIANGZI, {270, 420});  // level with the hero counts as above
    const std::size_t placed = ground->getGroundItems().size();
    touch(box);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(ground->getIsHeightCounting());
    ASSERT_EQ(ground->getGroundItems().size(), placed + 1);
    // The drop is appended, so it is the last ground item. Its kind is not fixed, and any of the
    // six below is accepted.
    ItemObj* drop = ground->getGroundItems().back().get();
    const std::set<int> drops = {ITEM_DUNPAI, ITEM_XIEZI, ITEM_SAN,
                                 ITEM_CITIE,  ITEM_POWER, ITEM_QIQIU};
    EXPECT_TRUE(drops.count(drop->getItemType()));
    EXPECT_EQ(drop->position(), box->position());
    // The drop appears where the box was, level with the hero, and must not be taken at once. It
    // becomes takeable after growing for 0.3 s; one more frame is allowed for that.
    EXPECT_FALSE(drop->getCouldBeGet());
    EXPECT_EQ(drop->parent(), ground->getItemGround());
    frames(framesIn(0.3) + 1);
    EXPECT_TRUE(drop->getCouldBeGet());
    EXPECT_FLOAT_EQ(drop->scale(), 1.0f);
}

TEST_F(ContactTest, SpringboardAndStarStayAndActOnEveryContact) {
    ASSERT_NE(game, nullptr);
    ItemObj* spring = addItem(ITEM_TAIZI, {270, 700});
    // The contacts are half a second apart, and each must sound again: the springboard is not used
    // up by the first.
    for (int i = 0; i < 3; ++i) {
        touch(spring);
        frames(framesIn(0.5));
    }
    EXPECT_TRUE(spring->isVisible());
    EXPECT_EQ(effects(), std::vector<std::string>(3, "music/tanhuang.ogg"));
}

TEST_F(ContactTest, ACoinSparklesOnTheItemLayer) {
    ASSERT_NE(game, nullptr);
    eng::Node* layer = ground->getItemGround();
    const std::size_t before = layer->childCount();
    ItemObj* coin = addItem(ITEM_SMALLMONEY, {123, 456});
    touch(coin);
    // Two more children than before: the coin, which stays on the layer though hidden, and the
    // sparkle added after it.
    ASSERT_EQ(layer->childCount(), before + 2);
    EXPECT_EQ(layer->children().back()->position(), (eng::Vec2{123, 456}));
    EXPECT_EQ(layer->children().back()->zOrder(), 30);
}

TEST_F(ContactTest, TheRealWorldReportsAnOverlapOnce) {
    ASSERT_NE(game, nullptr);
    ItemObj* coin = addItem(ITEM_SMALLMONEY, {270, 1000});
    // Nobody calls the handler here: the hero is put onto the coin and the next step's physics
    // must find the overlap. Exactly 1 coin shows that the contact counted once.
    hero->setPosition(270, 1000);  // item layer and scene share the origin at height 0
    frames(1);
    EXPECT_FALSE(coin->isVisible());
    EXPECT_EQ(GameData::getInstance()->getMoney(), 1);
}

}  // namespace
