// SoundManage: the one background music and the sound effects, silent while the player's
// sound setting is off. Process-wide singleton on top of eng::audio(). Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string_view>

enum SoundID : int {
    SOUND_COIN0 = 0,
    SOUND_COIN1,
    SOUND_COIN2,
    SOUND_COIN3,
    SOUND_COIN4,
    SOUND_COIN5,
    SOUND_COIN6,
    SOUND_COIN7,
    SOUND_COIN8,
    SOUND_COIN9,
    SOUND_COIN10,
    SOUND_COIN11,
    SOUND_COIN12,
    SOUND_COIN13,
    SOUND_COIN14,
    SOUND_COIN15,
    SOUND_TANHUANG = 16,
    SOUND_QIQIU = 17,
    SOUND_SKILL = 18,
    SOUND_SAN = 19,
    SOUND_TIMEOVER = 20,
    SOUND_FALL = 21,
    SOUND_SHOES = 22,
    SOUND_ZHANGAI = 23,
};

inline constexpr int kSoundEffectCount = 24;
inline constexpr int kBackgroundMusicIndex = 24;

inline constexpr std::array<std::string_view, 25> SOUND_FILES = {
    "music/sfx_coinpickup.ogg",
    "music/sfx_coinpickup1.ogg",
    "music/sfx_coinpickup2.ogg",
    "music/sfx_coinpickup3.ogg",
    "music/sfx_coinpickup4.ogg",
    "music/sfx_coinpickup5.ogg",
    "music/sfx_coinpickup6.ogg",
    "music/sfx_coinpickup7.ogg",
    "music/sfx_coinpickup8.ogg",
    "music/sfx_coinpickup9.ogg",
    "music/sfx_coinpickup10.ogg",
    "music/sfx_coinpickup11.ogg",
    "music/sfx_coinpickup12.ogg",
    "music/sfx_coinpickup13.ogg",
    "music/sfx_coinpickup14.ogg",
    "music/sfx_coinpickup15.ogg",
    "music/tanhuang.ogg",
    "music/qiqiu.ogg",
    "music/skill.ogg",
    "music/san.ogg",
    "music/timeover.ogg",
    "music/fall.ogg",
    "music/shoes.ogg",
    "music/zhangai.ogg",
    "music/background.mp3",
};

// The mix: the gain each entry of SOUND_FILES plays at (the music's is its track level). The
// files are all normalised near full scale, so at gain 1 a few overlapping sounds clip. Each
// gain brings its file's RMS level to a target: about -19.5 dBFS for the sounds of play (coins,
// springboard, shoes, skill, hazard), -20 dBFS for the longer power-up sounds, and -23 dBFS for
// the music, a bed under them. The shoes sound sits 3 dB lower because a pickup plays it twice
// at once. The mixer's limiter catches the rare peaks that still pile up (docs/decisions.md).
inline constexpr std::array<float, 25> SOUND_GAINS = {
    0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f,  // coins (RMS -13.6 dBFS): -6 dB
    0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f, 0.50f,  //
    0.40f,                                                   // springboard (-11.4): -8 dB
    0.30f,                                                   // balloon (-9.6): -10.5 dB
    0.32f,                                                   // skill jump (-9.6): -10 dB
    0.84f,                                                   // parachute (-18.6): -1.5 dB
    0.56f,                                                   // time over (-14.8): -5 dB
    0.18f,                                                   // fall (-5.0): -15 dB
    0.35f,                                                   // shoes (-13.3): -9 dB
    0.71f,                                                   // paid hazard (-16.3): -3 dB
    0.47f,                                                   // music (-16.5): -6.5 dB
};

class SoundManage final {
    struct CreateKey {};

public:
    static SoundManage* getInstance();
    // Tests only: forgets the instance (musicStarted starts false again).
    static void resetForTesting();

    ~SoundManage() = default;
    // Only getInstance() can make the key.
    explicit SoundManage(CreateKey key);
    SoundManage(const SoundManage&) = delete;
    SoundManage& operator=(const SoundManage&) = delete;

    void preloadSound();
    // Starts the music once, later resumes it; pauses it while sound is off.
    void playBackground(bool play);
    // The music switch (the menu's button, the desktop's M key): flips the stored sound
    // setting and pauses or resumes the music to match.
    void switchSound();
    // Plays effect id (0..23) once, at its SOUND_GAINS level, if sound is on; ids outside that
    // range are ignored.
    void playEffect(SoundID id);

    bool isMusicStarted() const { return musicStarted; }

private:
    static std::unique_ptr<SoundManage> m_instance;
    bool musicStarted = false;
};
