/*
 * Runs the SDL_mixer back end against real sound files without needing a sound card. The fixture
 * picks SDL's dummy driver through the environment before a test constructs SdlAudio, and some
 * tests override that choice to provoke a fallback or to record the mix to disk. Results are read
 * from the back end itself, from SDL_mixer's own global state and from the warnings caught on
 * stderr. Most sounds loop, so that a short tone cannot run out between being started and being
 * checked.
 */
#include "engine/audio/sdl_audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::SdlAudio;

const fs::path kFixtures = fs::path(UPDRAFT_TEST_DIR) / "fixtures";

// Asset paths "fixture/<name>" map to files of the fixtures folder that exist.
std::optional<fs::path> resolveFixture(std::string_view path) {
    constexpr std::string_view kPrefix = "fixture/";
    if (!path.starts_with(kPrefix)) return std::nullopt;
    fs::path file = kFixtures / path.substr(kPrefix.size());
    if (!fs::exists(file)) return std::nullopt;
    return file;
}

class SdlAudioTest : public ::testing::Test {
protected:
    // SDL reads this variable when audio is opened, so it has to be set before a test constructs
    // its SdlAudio.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Also clears the drivers that tests put in place of the dummy one, so they do not leak into
    // later tests.
    void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioTest, OpensTheDummyDriverWhenAskedToQuietly) {
    ::testing::internal::CaptureStderr();
    // The capture is already running here because warnings about the driver come out of the
    // constructor.
    SdlAudio audio(resolveFixture);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(audio.driverName(), "dummy");
}

TEST_F(SdlAudioTest, FallsBackToTheDummyDriverWithOneWarning) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    SdlAudio audio(resolveFixture);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(audio.driverName(), "dummy");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("the game is silent"), std::string::npos) << log;
    // Even after the fallback the back end keeps working state, so callers see music playing as
    // usual.
    audio.playMusic("fixture/tone.ogg", true);
    EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, EveryFormatPlaysAsMusicAndAsEffect) {
    SdlAudio audio(resolveFixture);
    for (const char* file : {"fixture/tone.ogg", "fixture/tone.mp3", "fixture/tone.wav"}) {
        SCOPED_TRACE(file);
        // The preload comes first, so the music start that follows also covers a file that has
        // already been seen.
        audio.preloadMusic(file);
        audio.playMusic(file, true);
        EXPECT_TRUE(audio.isMusicPlaying());
        audio.stopMusic();
        EXPECT_FALSE(audio.isMusicPlaying());
        const int id = audio.playEffect(file, true, 1.0f, 0.0f, 1.0f);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(audio.isEffectPlaying(id));
        audio.stopEffect(id);
        EXPECT_FALSE(audio.isEffectPlaying(id));
    }
}

TEST_F(SdlAudioTest, PausedMusicIsNotPlaying) {
    SdlAudio audio(resolveFixture);
    audio.playMusic("fixture/tone.ogg", true);
    ASSERT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);  // why isMusicPlaying must ask more than this
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, PauseAllKeepsTheMusicsOwnPause) {
    SdlAudio audio(resolveFixture);
    audio.playMusic("fixture/tone.ogg", true);
    const int loop = audio.playEffect("fixture/tone.wav", true, 1, 0, 1);
    audio.pauseAll();
    EXPECT_FALSE(audio.isMusicPlaying());
    // With -1 this returns the number of paused channels, and the looping effect is the only one
    // in use.
    EXPECT_EQ(Mix_Paused(-1), 1);
    EXPECT_EQ(audio.playEffect("fixture/tone.wav", false, 1, 0, 1), -1);
    // Resuming the music must not break through the suspension; the track sounds again only after
    // resumeAll.
    audio.resumeMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeAll();
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isEffectPlaying(loop));
    EXPECT_EQ(Mix_Paused(-1), 0);

    // The other way round: the music was paused on its own first, so waking must leave it paused.
    audio.pauseMusic();
    audio.pauseAll();
    audio.resumeAll();
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlAudioTest, MissingAndBrokenFilesWarnOnceAndPlayNothing) {
    SdlAudio audio(resolveFixture);
    struct Case {
        const char* path;
        const char* warning;
    };
    const Case cases[] = {
        {"fixture/missing.ogg", "fixture/missing.ogg: not found"},
        {"fixture/broken.ogg", "fixture/broken.ogg: cannot decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStderr();
        // A good track plays first, so that the silence afterwards proves the unplayable one
        // stopped it.
        audio.playMusic("fixture/tone.ogg", true);
        audio.playMusic(c.path, true);
        EXPECT_FALSE(audio.isMusicPlaying());
        audio.playMusic(c.path, true);
        std::string log = ::testing::internal::GetCapturedStderr();
        // Two attempts with the same path have to give one line. Counting newlines also catches
        // stray output from the libraries.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.warning), std::string::npos) << log;

        ::testing::internal::CaptureStderr();
        // The same path may warn once more here, because effects are reported separately from
        // music.
        EXPECT_EQ(audio.playEffect(c.path, false, 1, 0, 1), -1);
        // Another pitch is still the same file, so neither this nor the preload after it may warn
        // again.
        EXPECT_EQ(audio.playEffect(c.path, false, 1.5f, 0, 1), -1);
        audio.preloadEffect(c.path);
        log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    }
}

TEST_F(SdlAudioTest, DeferredPreloadsDecodeOneAtATimeInOrderAndSkipWhatWasPlayed) {
    eng::SdlAudioOptions options;
    options.deferEffectPreloads = true;
    SdlAudio audio(resolveFixture, options);
    ::testing::internal::CaptureStderr();
    for (const char* file : {"fixture/tone.ogg", "fixture/broken.ogg", "fixture/missing.ogg"})
        audio.preloadEffect(file);
    // With deferral on, even a missing file goes unnoticed until its turn comes.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "noted only, nothing decoded";

    // Played before its turn: decoded on the spot, and its turn is skipped.
    const int id = audio.playEffect("fixture/tone.ogg", false, 1, 0, 1);
    EXPECT_GT(id, 0);
    const char* warnings[] = {"fixture/broken.ogg: cannot decode",
                              "fixture/missing.ogg: not found"};
    for (const char* warning : warnings) {
        ::testing::internal::CaptureStderr();
        // True means that an entry was dealt with, even if its file turned out to be unusable. The
        // first call already warns about broken.ogg, which shows that the played tone.ogg was
        // passed over and the order kept.
        EXPECT_TRUE(audio.loadDeferredEffect());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(warning), std::string::npos) << log;
    }
    // False tells the caller that nothing is left to load.
    EXPECT_FALSE(audio.loadDeferredEffect());
}

TEST_F(SdlAudioTest, PitchPanAndGainOddValuesStillPlay) {
    SdlAudio audio(resolveFixture);
    struct Case {
        float pitch, pan, gain;
    };
    // Covers plain values, both ends of the pan, values far out of range, negative ones and NaN.
    // Any of them must still give a playing sound, since a sound with odd settings is better than
    // a lost one.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f},    {2.0f, -1.0f, 0.5f}, {0.5f, 1.0f, 0.0f},   {10.0f, 5.0f, 3.0f},
        {-1.0f, -5.0f, -1.0f}, {NAN, NAN, NAN},     {1.26f, 0.3f, 0.75f},
    };
    for (const Case& c : cases) {
        const int id = audio.playEffect("fixture/tone.ogg", true, c.pitch, c.pan, c.gain);
        // Each sound is checked right after its start, so it does not matter if a later one takes
        // its channel.
        EXPECT_GT(id, 0) << c.pitch << " " << c.pan << " " << c.gain;
        EXPECT_TRUE(audio.isEffectPlaying(id));
    }
}

TEST_F(SdlAudioTest, ABusyMixerCutsTheOldestSound) {
    SdlAudio audio(resolveFixture, {.effectChannels = 4});
    std::vector<int> ids;
    // Looping sounds never end by themselves, so the fifth finds all four channels busy and has to
    // take the one held by ids[0].
    for (int i = 0; i < 5; ++i) ids.push_back(audio.playEffect("fixture/tone.wav", true, 1, 0, 1));
    EXPECT_FALSE(audio.isEffectPlaying(ids[0]));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(audio.isEffectPlaying(ids[i])) << i;
    audio.stopEffect(ids[0]);  // already cut: must not stop the sound now on its channel
    EXPECT_TRUE(audio.isEffectPlaying(ids[4]));
}

TEST_F(SdlAudioTest, MutingSilencesWithoutStopping) {
    SdlAudio audio(resolveFixture);
    audio.playMusic("fixture/tone.ogg", true);
    audio.setMuted(true);
    EXPECT_TRUE(audio.isMusicPlaying());
    // Passing -1 only asks for the volume and leaves it unchanged.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    audio.setMuted(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioTest, WithoutASoundCardTheSoundLibrarysComplaintsBecomeOneLine) {
    // ALSA prints a dozen lines of its own on its way to failing without a card.
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    std::string driver;
    {
        // The inner scope destroys the back end while stderr is still captured, so that messages
        // from shutting down are counted too. The driver name is copied out first because it is
        // needed afterwards.
        SdlAudio audio(resolveFixture);
        driver = audio.driverName();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    // With a working card nothing fails, so there is no fallback to check.
    if (driver != "dummy") GTEST_SKIP() << "this machine has a sound card (" << driver << ")";
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("the game is silent"), std::string::npos) << log;
    EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
}

TEST_F(SdlAudioTest, TheMusicGainSetsTheTracksLevelAndOutlastsMuting) {
    SdlAudio audio(resolveFixture);
    audio.playMusic("fixture/tone.ogg", true);
    struct Case {
        float gain;
        int volume;
    };
    // The gain scales SDL_mixer's range of 0 to 128: 0.5 gives 64. Values outside 0 to 1 are
    // clamped, so 3 gives 128 and -1 gives 0, while NaN counts as full volume.
    for (const Case c : {Case{0.5f, 64}, Case{1.0f, MIX_MAX_VOLUME}, Case{0.0f, 0},
                         Case{3.0f, MIX_MAX_VOLUME}, Case{-1.0f, 0}, Case{NAN, MIX_MAX_VOLUME}}) {
        audio.setMusicGain(c.gain);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.volume) << c.gain;
    }
    audio.setMusicGain(0.25f);
    audio.setMuted(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio.setMuted(false);
    // 0.25 * 128 = 32: unmuting has to bring back the chosen level, not full volume.
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    audio.playMusic("fixture/tone.mp3", true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32) << "the level holds for the next track";
}

// Recorded by SDL's disk driver: four loud tones started together add up to twice full scale.
TEST_F(SdlAudioTest, TheMixNeverPassesTheLimitersCeiling) {
    // The process id keeps test runs that go on at the same time from writing to one file.
    const std::string file =
        (fs::temp_directory_path() / ("updraft_limiter_" + std::to_string(::getpid()) + ".raw"))
            .string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        SdlAudio audio(resolveFixture);
        // If another driver had opened, there would be no recording to measure below.
        ASSERT_STREQ(audio.driverName(), "disk");
        audio.playMusic("fixture/tone.ogg", true);
        for (int i = 0; i < 4; ++i) audio.playEffect("fixture/tone.wav", true, 1, 0, 1);
        // The mixer writes from its own thread while this one sleeps. Leaving the scope then
        // closes the device, so the file is complete before it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    // The recording is raw samples with no header, read here as 32-bit floats.
    std::vector<float> samples(fs::file_size(file) / sizeof(float));
    std::ifstream(file, std::ios::binary)
        .read(reinterpret_cast<char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    fs::remove(file);
    // 44100 frames a second in stereo are 88200 samples, so 0.1 s is 8820, which is 44100 / 5.
    ASSERT_GT(samples.size(), 44100u / 5) << "under 0.1 s recorded";
    float peak = 0;
    for (float x : samples) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 0.8915f) << "over -1 dBFS";
    // Without this lower bound a mix too quiet to need the limiter would pass as well.
    EXPECT_GE(peak, 0.85f) << "the tones were meant to reach the ceiling";
}

}  // namespace
