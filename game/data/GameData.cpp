/*
 * Keeps the player's counters and settings in memory and mirrors them to eng::prefs(). The first
 * getInstance() fills the object from the store, so the settings store must be installed before
 * anyone asks for the instance. After that the getters answer from memory, the add methods change
 * a member and call its save method, and the read methods overwrite members with what is stored.
 * The run's score is never stored itself; it reaches the store only as a new best.
 */
#include "game/data/GameData.h"

#include "engine/runtime/services.h"

namespace {

// These are the names inside players' stores: under a changed key the old value is no longer found
// and the default is used.
constexpr const char* kKeySoundOn = "isSoundOn";
constexpr const char* kKeyMoney = "gamemoney";
constexpr const char* kKeyTili = "tiliCount";
constexpr const char* kKeyFuhuo = "fuhuocount";
constexpr const char* kKeyWudi = "wudiCount";
constexpr const char* kKeySkill = "skillCount";
constexpr const char* kKeyHistroyScore = "historyScore";
constexpr const char* kKeyCurRole = "s_curRoleID";
constexpr const char* kKeyShowTeach = "s_showTeach";

constexpr bool kDefaultSoundOn = true;
constexpr int kDefaultTiliCount = 10;
constexpr int kRoleCount = 5;

}  // namespace

std::unique_ptr<GameData> GameData::instance;

GameData::GameData(CreateKey) {}

GameData* GameData::getInstance() {
    if (!instance) {
        instance = std::make_unique<GameData>(CreateKey{});
        // Loading right after construction means callers never see the member initialisers, such
        // as soundOn = false where the default is true.
        instance->readData();
        instance->initRoleData();
        instance->readTeach();
    }
    return instance.get();
}

void GameData::resetForTesting() { instance.reset(); }

void GameData::addScore(int delta) { score += delta; }
void GameData::reSetScore() { score = 0; }

void GameData::saveHistroyScore() {
    // Only a strictly higher score is written: with a best of 120, a score of 150 is stored, while
    // 120 writes nothing.
    if (histroyScore < score) {
        histroyScore = score;
        eng::prefs().setInt(kKeyHistroyScore, histroyScore);
    }
}
void GameData::readHistroyScore() { histroyScore = eng::prefs().getInt(kKeyHistroyScore, 0); }

void GameData::addMoney(int delta) {
    money += delta;
    saveMoney();
}
void GameData::reSetMoney() { money = 0; }
void GameData::saveMoney() { eng::prefs().setInt(kKeyMoney, money); }
void GameData::readMoney() { money = eng::prefs().getInt(kKeyMoney, 0); }

void GameData::addTiliCount(int delta) {
    tiliCount += delta;
    saveTiliCount();
}
void GameData::saveTiliCount() { eng::prefs().setInt(kKeyTili, tiliCount); }
void GameData::readTileCount() { tiliCount = eng::prefs().getInt(kKeyTili, kDefaultTiliCount); }

void GameData::addFuhuoCount(int delta) {
    fuhuoCount += delta;
    saveFuhuoCount();
}
void GameData::saveFuhuoCount() { eng::prefs().setInt(kKeyFuhuo, fuhuoCount); }
void GameData::readFuchuoCount() { fuhuoCount = eng::prefs().getInt(kKeyFuhuo, 0); }

void GameData::addWudiCount(int delta) {
    wudiCount += delta;
    saveWudiCount();
}
void GameData::saveWudiCount() { eng::prefs().setInt(kKeyWudi, wudiCount); }
void GameData::readWudiCount() { wudiCount = eng::prefs().getInt(kKeyWudi, 0); }

void GameData::addSkillCount(int delta) {
    skillCount += delta;
    saveSkillCount();
}
void GameData::saveSkillCount() { eng::prefs().setInt(kKeySkill, skillCount); }
void GameData::readSkillCount() { skillCount = eng::prefs().getInt(kKeySkill, 0); }

// This does not touch the music; the caller follows up with SoundManage::playBackground(), which
// reads the new value.
void GameData::setSoundOn(bool on) {
    soundOn = on;
    eng::prefs().setBool(kKeySoundOn, soundOn);
}
void GameData::readSound() { soundOn = eng::prefs().getBool(kKeySoundOn, kDefaultSoundOn); }

void GameData::setCurRoleID(int role) {
    curRoleID = role;
    eng::prefs().setInt(kKeyCurRole, curRoleID);
}
void GameData::initRoleData() {
    curRoleID = eng::prefs().getInt(kKeyCurRole, 0);
    // The roles are 0..4; anything else in the store (an old or edited file) means the first.
    if (curRoleID < 0 || curRoleID >= kRoleCount) curRoleID = 0;
}

void GameData::saveTeach() {
    hasShowTeach = true;
    eng::prefs().setBool(kKeyShowTeach, hasShowTeach);
}
void GameData::readTeach() { hasShowTeach = eng::prefs().getBool(kKeyShowTeach, false); }

// The role and the teach flag are not covered here; getInstance() reads them separately.
void GameData::readData() {
    readFuchuoCount();
    readMoney();
    readSkillCount();
    readTileCount();
    readWudiCount();
    readSound();
    readHistroyScore();
}
