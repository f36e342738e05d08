/*
 * Decides when the music and effects reach the engine's audio, going by the sound setting held in
 * GameData. The music is started once and afterwards only paused and resumed, which musicStarted
 * keeps track of.
 */
#include "game/audio/SoundManage.h"

#include "engine/runtime/services.h"
#include "game/data/GameData.h"

namespace {

// The last effect (the paid-hazard sound) loads when it is first played.
constexpr int kPreloadedEffectCount = SOUND_ZHANGAI;

}  // namespace

std::unique_ptr<SoundManage> SoundManage::m_instance;

SoundManage::SoundManage(CreateKey) {}

SoundManage* SoundManage::getInstance() {
    if (!m_instance) m_instance = std::make_unique<SoundManage>(CreateKey{});
    return m_instance.get();
}

void SoundManage::resetForTesting() { m_instance.reset(); }

void SoundManage::preloadSound() {
    eng::audio().setMusicGain(SOUND_GAINS[kBackgroundMusicIndex]);
    eng::audio().preloadMusic(SOUND_FILES[kBackgroundMusicIndex]);
    // SOUND_ZHANGAI is 23, so ids 0 to 22 are loaded.
    for (int i = 0; i < kPreloadedEffectCount; ++i) eng::audio().preloadEffect(SOUND_FILES[i]);
}

// While sound is off, play is ignored and running music is paused; while it is on, false changes
// nothing.
void SoundManage::playBackground(bool play) {
    eng::Audio& audio = eng::audio();
    if (GameData::getInstance()->getSoundOn()) {
        if (!play) return;
        if (musicStarted) {
            audio.resumeMusic();
        } else {
            audio.playMusic(SOUND_FILES[kBackgroundMusicIndex], true);
            musicStarted = true;
        }
    } else if (audio.isMusicPlaying()) {
        audio.pauseMusic();
    }
}

// The setting is flipped first because playBackground reads it back: going from on to off, it
// takes the pausing branch.
void SoundManage::switchSound() {
    GameData* data = GameData::getInstance();
    data->setSoundOn(!data->getSoundOn());
    playBackground(data->getSoundOn());
}

void SoundManage::playEffect(SoundID id) {
    // Only effect entries may be played; the music entry and anything else is not an effect.
    if (id < 0 || id >= kSoundEffectCount) return;
    if (!GameData::getInstance()->getSoundOn()) return;
    (void)eng::audio().playEffect(SOUND_FILES[id], false, 1.0f, 0.0f, SOUND_GAINS[id]);
}
