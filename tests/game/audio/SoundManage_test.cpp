/*
 * Checks how calls to the sound manager, together with the sound setting held by GameData, become
 * calls to the audio back end. The back end is a recorder, so each test drives the manager and
 * then reads the event list or the music state. The setting is changed through GameData alone, and
 * the manager acts on it at its next call.
 */
#include "game/audio/SoundManage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/GameData.h"
#include "tests/game/GameTestSupport.h"

namespace {

using Kind = eng::RecordingAudio::Kind;

class SoundManageTest : public gametest::GameTest {
protected:
    // Keeps only start, pause and resume, in the order they came, so a test can compare the whole
    // sequence without preloads and effects in between.
    std::vector<Kind> musicCalls() const {
        std::vector<Kind> out;
        for (const auto& e : audio->events())
            if (e.kind == Kind::PlayMusic || e.kind == Kind::PauseMusic ||
                e.kind == Kind::ResumeMusic)
                out.push_back(e.kind);
        return out;
    }
};

TEST_F(SoundManageTest, PreloadsTheMusicAndEffectsZeroToTwentyTwo) {
    SoundManage::getInstance()->preloadSound();
    std::vector<std::string> music, effects;
    for (const auto& e : audio->events()) {
        if (e.kind == Kind::PreloadMusic) music.push_back(e.path);
        if (e.kind == Kind::PreloadEffect) effects.push_back(e.path);
    }
    EXPECT_EQ(music, std::vector<std::string>{"music/background.mp3"});
    ASSERT_EQ(effects.size(), 23u);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(effects[i], SOUND_FILES[i]);
    // Preloading also sets the music's gain, before any music has been started.
    EXPECT_EQ(audio->musicGain(), SOUND_GAINS[kBackgroundMusicIndex]);
}

TEST_F(SoundManageTest, MusicStartsOnceThenPausesAndResumes) {
    SoundManage* s = SoundManage::getInstance();
    s->playBackground(true);
    EXPECT_EQ(audio->musicPath(), "music/background.mp3");
    EXPECT_TRUE(audio->musicLoops());
    s->playBackground(false);  // sound on, play false: unchanged
    EXPECT_TRUE(audio->isMusicPlaying());

    GameData::getInstance()->setSoundOn(false);
    // With the setting off, this call pauses the music; the same call with the setting on left it
    // playing.
    s->playBackground(false);
    EXPECT_FALSE(audio->isMusicPlaying());
    s->playBackground(false);  // already paused: nothing more

    GameData::getInstance()->setSoundOn(true);
    s->playBackground(true);
    EXPECT_TRUE(audio->isMusicPlaying());
    // The second request to play must resume the track, so the start count stays at 1.
    EXPECT_EQ(audio->musicStartCount(), 1);
    EXPECT_EQ(musicCalls(),
              (std::vector<Kind>{Kind::PlayMusic, Kind::PauseMusic, Kind::ResumeMusic}));
}

TEST_F(SoundManageTest, WithSoundOffAtStartTheMusicStartsWhenSwitchedOn) {
    GameData::getInstance()->setSoundOn(false);
    SoundManage* s = SoundManage::getInstance();
    s->playBackground(true);
    // The manager must not count this refused request as a start. If it did, the next call would
    // resume music that never began.
    EXPECT_TRUE(musicCalls().empty());
    GameData::getInstance()->setSoundOn(true);
    s->playBackground(true);
    EXPECT_EQ(musicCalls(), std::vector<Kind>{Kind::PlayMusic});
    EXPECT_TRUE(s->isMusicStarted());
}

TEST_F(SoundManageTest, EffectsPlayOnceAtUnitPitchOnlyWhileSoundIsOn) {
    SoundManage* s = SoundManage::getInstance();
    s->playEffect(SOUND_TANHUANG);
    GameData::getInstance()->setSoundOn(false);
    // An effect asked for while sound is off is dropped, not kept for later: it is missing from
    // the list even after the setting returns.
    s->playEffect(SOUND_QIQIU);
    GameData::getInstance()->setSoundOn(true);
    s->playEffect(SOUND_ZHANGAI);
    s->playEffect(static_cast<SoundID>(24));  // the music entry is not an effect
    // Out of range at the low end; like 24 it must be ignored and not used as an index.
    s->playEffect(static_cast<SoundID>(-1));
    EXPECT_EQ(audio->playedEffects(),
              (std::vector<std::string>{"music/tanhuang.ogg", "music/zhangai.ogg"}));
    for (const auto& e : audio->events()) {
        if (e.kind != Kind::PlayEffect) continue;
        EXPECT_FALSE(e.loop);
        EXPECT_EQ(e.pitch, 1.0f);
        EXPECT_EQ(e.pan, 0.0f);
        // Only two effects were let through, so the path alone tells which gain applies.
        EXPECT_EQ(e.gain,
                  SOUND_GAINS[e.path == "music/tanhuang.ogg" ? SOUND_TANHUANG : SOUND_ZHANGAI]);
    }
}

}  // namespace
