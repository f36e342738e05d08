// GameData: the player's stored counters and settings and the current run's score.
// Process-wide singleton; every change of a stored value is written to the settings store
// (eng::prefs()) before the changing call returns. Main thread only.
#pragma once

#include <memory>

class GameData final {
    struct CreateKey {};

public:
    static GameData* getInstance();
    // Tests only: forgets the instance so the next getInstance() reads the current store.
    static void resetForTesting();

    ~GameData() = default;
    // Only getInstance() can make the key.
    explicit GameData(CreateKey key);
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Current world height in points; written by the ground manager, read by item objects.
    int curHeight = 0;

    // --- run values (memory only) ---
    int getScore() const { return score; }
    void addScore(int delta);
    void reSetScore();

    int getHistroyScore() const { return histroyScore; }
    void saveHistroyScore();
    void readHistroyScore();

    // --- coins ---
    int getMoney() const { return money; }
    void addMoney(int delta);
    void reSetMoney();
    void saveMoney();
    void readMoney();

    // --- charges ---
    int getTiliCount() const { return tiliCount; }
    void addTiliCount(int delta);
    void saveTiliCount();
    void readTileCount();

    int getFuhuoCount() const { return fuhuoCount; }
    void addFuhuoCount(int delta);
    void saveFuhuoCount();
    void readFuchuoCount();

    int getWudiCount() const { return wudiCount; }
    void addWudiCount(int delta);
    void saveWudiCount();
    void readWudiCount();

    int getSkillCount() const { return skillCount; }
    void addSkillCount(int delta);
    void saveSkillCount();
    void readSkillCount();

    // --- settings ---
    bool getSoundOn() const { return soundOn; }
    void setSoundOn(bool on);
    void readSound();

    int getCurRoleID() const { return curRoleID; }
    void setCurRoleID(int role);
    void initRoleData();

    bool getHasShowTeach() const { return hasShowTeach; }
    void saveTeach();
    void readTeach();

    void readData();

private:
    static std::unique_ptr<GameData> instance;

    bool soundOn = false;
    int money = 0;
    int tiliCount = 0;
    int fuhuoCount = 0;
    int wudiCount = 0;
    int skillCount = 0;
    int score = 0;
    int histroyScore = 0;
    int curRoleID = 0;
    bool hasShowTeach = false;
};
