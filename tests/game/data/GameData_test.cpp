/*
 * Checks the player's data against the preferences store behind it: defaults, which changes are
 * written at once, which wait for a save, and how stored values are read back. Each test works on
 * a store in its own temporary folder. Changes go through the GameData singleton, are looked up in
 * the store by key, and are often read again after a simulated restart that reopens the files.
 */
#include "game/data/GameData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/runtime/services.h"
#include "engine/storage/prefs.h"
#include "tests/game/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;

class GameDataTest : public gametest::GameTest {
protected:
    GameDataTest() {
        // The folder carries the test's name, so tests don't share a store; removing it first
        // clears what an interrupted run may have left.
        dir = fs::temp_directory_path() /
              ("updraft_gamedata_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        openStore();
    }
    ~GameDataTest() override { fs::remove_all(dir); }

    // The ASSERT sits in this void function because a constructor can't use it directly.
    void openStore() {
        auto store = eng::Prefs::open(dir);
        ASSERT_TRUE(store.ok()) << store.error().message;
        eng::installPrefs(std::move(store.value()));
    }
    // Closes and reopens the store file and forgets the loaded data, as a restart does.
    GameData* restart() {
        GameData::resetForTesting();
        // Installing an in-memory store replaces the file-backed one, so the folder is not held
        // open twice when openStore opens it again. Callers go on with the returned pointer, since
        // the reset forgets the instance they had.
        eng::installPrefs(eng::Prefs::inMemory());
        openStore();
        return GameData::getInstance();
    }

    fs::path dir;
};

TEST_F(GameDataTest, FreshInstallDefaults) {
    GameData* d = GameData::getInstance();
    EXPECT_EQ(d->getTiliCount(), 10);
    EXPECT_EQ(d->getFuhuoCount(), 0);
    EXPECT_EQ(d->getWudiCount(), 0);
    EXPECT_EQ(d->getSkillCount(), 0);
    EXPECT_EQ(d->getMoney(), 0);
    EXPECT_EQ(d->getHistroyScore(), 0);
    EXPECT_EQ(d->getScore(), 0);
    EXPECT_EQ(d->curHeight, 0);
    EXPECT_TRUE(d->getSoundOn());
    EXPECT_EQ(d->getCurRoleID(), 0);
    EXPECT_FALSE(d->getHasShowTeach());
    EXPECT_EQ(GameData::getInstance(), d);
}

// Describes one counter by its store key, its member functions and its value on a fresh install.
// The std::function members take the object as their first argument, which lets plain member
// pointers fill them.
struct Counter {
    const char* name;
    const char* key;
    std::function<void(GameData*, int)> add;
    std::function<int(GameData*)> get;
    int start;
};

TEST_F(GameDataTest, EveryCounterIsWrittenThroughAtOnce) {
    const Counter counters[] = {
        {"money", "gamemoney", &GameData::addMoney, &GameData::getMoney, 0},
        {"stamina", "tiliCount", &GameData::addTiliCount, &GameData::getTiliCount, 10},
        {"revive", "fuhuocount", &GameData::addFuhuoCount, &GameData::getFuhuoCount, 0},
        {"invincibility", "wudiCount", &GameData::addWudiCount, &GameData::getWudiCount, 0},
        {"skill", "skillCount", &GameData::addSkillCount, &GameData::getSkillCount, 0},
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(c.name);
        GameData* d = GameData::getInstance();
        // Adding 3 and then -1 shows that negative amounts count too: stamina goes from 10 to 12,
        // the others from 0 to 2.
        c.add(d, 3);
        c.add(d, -1);
        EXPECT_EQ(c.get(d), c.start + 2);
        // The fallback of -99 can't be mistaken for a real count, so a key that was never written
        // shows up at once.
        EXPECT_EQ(eng::prefs().getInt(c.key, -99), c.start + 2);
        d = restart();
        EXPECT_EQ(c.get(d), c.start + 2);
    }
}

TEST_F(GameDataTest, SettingsAreWrittenThrough) {
    GameData* d = GameData::getInstance();
    d->setSoundOn(false);
    d->setCurRoleID(3);
    d->saveTeach();
    d = restart();
    EXPECT_FALSE(d->getSoundOn());
    EXPECT_EQ(d->getCurRoleID(), 3);
    EXPECT_TRUE(d->getHasShowTeach());
}

TEST_F(GameDataTest, BestScoreGrowsOnlyThroughSave) {
    GameData* d = GameData::getInstance();
    d->addScore(500);
    EXPECT_FALSE(eng::prefs().has("historyScore"));  // the score itself is never stored
    d->saveHistroyScore();
    EXPECT_EQ(eng::prefs().getInt("historyScore", 0), 500);

    d->reSetScore();
    d->addScore(500);
    // The marker goes straight into the store, so GameData still holds 500 as the best. Saving an
    // equal 500 must leave the 7 alone; one more point makes 501, which is written.
    eng::prefs().setInt("historyScore", 7);  // marker: an equal score must not write again
    d->saveHistroyScore();
    EXPECT_EQ(eng::prefs().getInt("historyScore", 0), 7);

    d->addScore(1);
    d->saveHistroyScore();
    d = restart();
    EXPECT_EQ(d->getHistroyScore(), 501);
    EXPECT_EQ(d->getScore(), 0);
}

TEST_F(GameDataTest, ResetMoneyKeepsTheStoredCoinsUntilTheNextCoin) {
    GameData* d = GameData::getInstance();
    d->addMoney(12);
    // Only the count in memory drops to 0, and the store keeps 12. The next coin writes the new
    // total, 0 + 1, over it.
    d->reSetMoney();
    EXPECT_EQ(d->getMoney(), 0);
    EXPECT_EQ(eng::prefs().getInt("gamemoney", 0), 12);
    d->addMoney(1);
    EXPECT_EQ(eng::prefs().getInt("gamemoney", 0), 1);
}

}  // namespace

namespace {

TEST_F(GameDataTest, StoredRoleOutsideTheFiveRolesReadsAsTheFirst) {
    for (int stored : {-1, 5, 99}) {
        SCOPED_TRACE(stored);
        // Written past setCurRoleID, so the check made on loading is what is tested. Valid roles
        // are 0 to 4: 5 is the first value above the range to fall back to 0, and 4 is still kept.
        eng::prefs().setInt("s_curRoleID", stored);
        EXPECT_EQ(restart()->getCurRoleID(), 0);
    }
    eng::prefs().setInt("s_curRoleID", 4);
    EXPECT_EQ(restart()->getCurRoleID(), 4);
}

}  // namespace
