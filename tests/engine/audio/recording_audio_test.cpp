/*
 * Checks the audio back end that plays nothing but records what it was asked to do and tracks the
 * music state a real one would have. Tables of steps drive one RecordingAudio through pauses,
 * suspensions and stops, and further tests compare its event list with the calls made. The last
 * two tests pass in a path resolver, which decides whether a file counts as present, and one of
 * them also turns the event log off.
 */
#include "engine/audio/recording_audio.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using eng::RecordingAudio;
using Kind = RecordingAudio::Kind;

// A step applied to the back end and the music state expected right after it.
struct Step {
    const char* what;
    std::function<void(RecordingAudio&)> act;
    bool playing;
    const char* path;
    // The total since the back end was made, not the change in this step.
    int starts;
};

// The steps share one back end, so every expectation builds on the steps before it. A failed check
// does not stop the run, and one wrong step can make later ones fail as well.
void runSteps(RecordingAudio& audio, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
        s.act(audio);
        EXPECT_EQ(audio.isMusicPlaying(), s.playing) << s.what;
        EXPECT_EQ(audio.musicPath(), s.path) << s.what;
        EXPECT_EQ(audio.musicStartCount(), s.starts) << s.what;
    }
}

const char* const kMusic = "music/background.mp3";

// Paused and stopped music both report not playing; the path tells them apart, since pausing keeps
// it while stopping or reaching the end clears it. The start count rises only with playMusic, so a
// resume leaves it alone.
TEST(RecordingAudio, MusicStateFollowsPauseResumeAndStop) {
    RecordingAudio audio;
    runSteps(
        audio,
        {
            {"nothing yet", [](auto&) {}, false, "", 0},
            {"resume before any play does nothing", [](auto& a) { a.resumeMusic(); }, false, "", 0},
            {"play", [](auto& a) { a.playMusic(kMusic, true); }, true, kMusic, 1},
            {"pause", [](auto& a) { a.pauseMusic(); }, false, kMusic, 1},
            {"pause twice", [](auto& a) { a.pauseMusic(); }, false, kMusic, 1},
            {"resume is not a start", [](auto& a) { a.resumeMusic(); }, true, kMusic, 1},
            {"muted still counts as playing", [](auto& a) { a.setMuted(true); }, true, kMusic, 1},
            {"stop", [](auto& a) { a.stopMusic(); }, false, "", 1},
            {"resume after stop does nothing", [](auto& a) { a.resumeMusic(); }, false, "", 1},
            {"play again restarts", [](auto& a) { a.playMusic(kMusic, false); }, true, kMusic, 2},
            {"a track that ends", [](auto& a) { a.finishMusic(); }, false, "", 2},
        });
    // Muting happened halfway through the steps and has to outlast the stop, the new start and the
    // end of the track.
    EXPECT_TRUE(audio.isMuted());
}

// Music sounds only when neither its own pause nor the suspension by pauseAll is in force.
// resumeMusic lifts just the first and resumeAll just the second, so neither call can undo the
// other's pause.
TEST(RecordingAudio, PauseAllIsALayerAboveTheMusicsOwnPause) {
    RecordingAudio audio;
    runSteps(audio, {
                        {"play", [](auto& a) { a.playMusic(kMusic, true); }, true, kMusic, 1},
                        {"suspend", [](auto& a) { a.pauseAll(); }, false, kMusic, 1},
                        {"resume music while suspended stays silent",
                         [](auto& a) { a.resumeMusic(); }, false, kMusic, 1},
                        {"wake", [](auto& a) { a.resumeAll(); }, true, kMusic, 1},
                        {"pause, then suspend",
                         [](auto& a) {
                             a.pauseMusic();
                             a.pauseAll();
                         },
                         false, kMusic, 1},
                        {"wake keeps the music's own pause", [](auto& a) { a.resumeAll(); }, false,
                         kMusic, 1},
                        {"play while suspended starts silent",
                         [](auto& a) {
                             a.pauseAll();
                             // The music's own pause is still set from the steps above. A new
                             // start clears it, which is why the next wake makes the track sound;
                             // the start itself counts at once, though it is silent.
                             a.playMusic(kMusic, true);
                         },
                         false, kMusic, 2},
                        {"and sounds on wake", [](auto& a) { a.resumeAll(); }, true, kMusic, 2},
                    });
}

TEST(RecordingAudio, RecordsEveryCallInOrder) {
    RecordingAudio audio;
    audio.preloadMusic(kMusic);
    audio.preloadEffect("music/qiqiu.ogg");
    audio.playMusic(kMusic, true);
    // The arguments after the path are loop, pitch, pan and gain, as the expected events below
    // show.
    const int first = audio.playEffect("music/sfx_coinpickup.ogg", false, 1.0f, 0.0f, 1.0f);
    const int second = audio.playEffect("music/tanhuang.ogg", true, 1.5f, -0.5f, 0.25f);
    audio.stopEffect(second);
    audio.pauseMusic();
    audio.pauseAll();
    audio.resumeAll();
    audio.setMuted(true);
    audio.stopMusic();

    // Real ids are positive and grow with each sound, which leaves -1 free to mean that nothing
    // was played.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    using E = RecordingAudio::Event;
    // Only the kind and path are set; everything else keeps the Event defaults. Comparing whole
    // events therefore also proves that a call left alone the fields it has no business with.
    auto ev = [](Kind kind, std::string path = {}) {
        E e;
        e.kind = kind;
        e.path = std::move(path);
        return e;
    };
    E music = ev(Kind::PlayMusic, kMusic);
    music.loop = true;
    // Only the id is filled in, as this sound was played with no loop, pitch 1, pan 0 and gain 1,
    // which have to equal the Event defaults.
    E coin = ev(Kind::PlayEffect, "music/sfx_coinpickup.ogg");
    coin.id = first;
    E spring = ev(Kind::PlayEffect, "music/tanhuang.ogg");
    spring.loop = true;
    spring.pitch = 1.5f;
    spring.pan = -0.5f;
    spring.gain = 0.25f;
    spring.id = second;
    // A stop is recorded by id alone, without the path of the sound it ends.
    E stop = ev(Kind::StopEffect);
    stop.id = second;
    E mute = ev(Kind::SetMuted);
    mute.muted = true;
    const std::vector<E> want = {
        ev(Kind::PreloadMusic, kMusic),
        ev(Kind::PreloadEffect, "music/qiqiu.ogg"),
        music,
        coin,
        spring,
        stop,
        ev(Kind::PauseMusic),
        ev(Kind::PauseAll),
        ev(Kind::ResumeAll),
        mute,
        ev(Kind::StopMusic),
    };
    EXPECT_EQ(audio.events(), want);
    // Lists only effects that were played, so the preloaded music/qiqiu.ogg is absent.
    EXPECT_EQ(audio.playedEffects(),
              (std::vector<std::string>{"music/sfx_coinpickup.ogg", "music/tanhuang.ogg"}));
    audio.clearEvents();
    EXPECT_TRUE(audio.events().empty());
}

TEST(RecordingAudio, NothingPlaysWhileSuspended) {
    RecordingAudio audio;
    audio.pauseAll();
    // A sound asked for during suspension is dropped, not queued: after the wake the list holds
    // just the one played later.
    EXPECT_EQ(audio.playEffect("music/skill.ogg", false, 1, 0, 1), -1);
    audio.resumeAll();
    EXPECT_GT(audio.playEffect("music/skill.ogg", false, 1, 0, 1), 0);
    EXPECT_EQ(audio.playedEffects(), std::vector<std::string>{"music/skill.ogg"});
}

TEST(RecordingAudio, WithAResolverMissingFilesPlayNothingAndAreReportedOnce) {
    RecordingAudio audio([](std::string_view path) -> std::optional<std::filesystem::path> {
        if (path == "music/present.ogg") return std::filesystem::path("present.ogg");
        return std::nullopt;
    });
    ::testing::internal::CaptureStderr();
    // The preload uses up the one warning for this path, so the failed play after it stays quiet.
    audio.preloadEffect("music/gone.ogg");
    EXPECT_EQ(audio.playEffect("music/gone.ogg", false, 1, 0, 1), -1);
    audio.playMusic("music/gone.mp3", true);
    audio.playMusic("music/gone.mp3", true);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        log,
        "warning: [Audio] music/gone.ogg: not found\nwarning: [Audio] music/gone.mp3: not found\n");
    EXPECT_FALSE(audio.isMusicPlaying());
    // A track that cannot be found does not count as a start.
    EXPECT_EQ(audio.musicStartCount(), 0);
    EXPECT_TRUE(audio.playedEffects().empty());

    audio.playMusic("music/present.ogg", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.playMusic("music/gone.mp3", true);  // an unplayable track stops the current one
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.musicPath(), "");
}

TEST(RecordingAudio, WithoutALogTheStateIsKeptAndMemoryStaysFlat) {
    // Declared before the back end, whose resolver refers to it, so the counter is still alive for
    // as long as that resolver can be called.
    int lookups = 0;
    RecordingAudio audio(
        [&lookups](std::string_view) -> std::optional<std::filesystem::path> {
            ++lookups;
            return std::filesystem::path("x.ogg");
        },
        RecordingAudio::EventLog::Off);
    audio.playMusic(kMusic, true);
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.musicPath(), kMusic);
    int lastId = 0;
    for (int i = 0; i < 1000; ++i) lastId = audio.playEffect("music/coin.ogg", false, 1, 0, 1);
    // Ids count on from 1 without a gap, and starting the music did not use one up.
    EXPECT_EQ(lastId, 1000);
    EXPECT_TRUE(audio.events().empty());
    EXPECT_EQ(lookups, 2);  // each path once, not once per sound
}

}  // namespace
