// The game's mix as a player hears it: the real sounds at their gains through the SDL_mixer
// back end, recorded by SDL's disk audio driver while the game plays a coin chain over the
// music. Runs in real time (the driver paces itself like a sound card), about five seconds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/sdl_audio.h"
#include "engine/runtime/services.h"
#include "game/audio/SoundManage.h"
#include "tests/game/SceneTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The loudness the mix must keep over the chain: loud enough to carry on a phone or laptop
// speaker, well below the -10 dBFS of the unmixed game.
constexpr double kMinRmsDb = -21.0;
constexpr double kMaxRmsDb = -14.0;

struct Levels {
    double peak = 0;   // of full scale
    double rmsDb = 0;  // dBFS, from the first sound on
    long clipped = 0;  // samples at 16-bit full scale, as the sound card receives them
    double seconds = 0;
};

// The disk driver's file: interleaved stereo 32-bit float at 44.1 kHz.
Levels measure(const fs::path& file) {
    std::vector<float> samples(static_cast<std::size_t>(fs::file_size(file)) / sizeof(float));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    Levels l;
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    double sum = 0;
    for (std::size_t i = first; i < samples.size(); ++i) {
        const double x = samples[i];
        l.peak = std::max(l.peak, std::fabs(x));
        const long s16 = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
        l.clipped += (s16 >= 32767 || s16 <= -32767) ? 1 : 0;
        sum += x * x;
    }
    const std::size_t n = samples.size() - first;
    l.rmsDb = n == 0 ? -INFINITY : 10 * std::log10(sum / static_cast<double>(n));
    l.seconds = static_cast<double>(samples.size()) / 2 / 44100;
    return l;
}

class MixLevelTest : public gametest::SceneTest {
protected:
    MixLevelTest() {
        file = fs::temp_directory_path() / ("updraft_mix_" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        auto sdl = std::make_unique<eng::SdlAudio>(
            [](std::string_view path) { return eng::files().resolve(path); });
        driver = sdl->driverName();
        eng::installAudio(std::move(sdl));
        audio = nullptr;  // the recording stand-in is gone
    }
    ~MixLevelTest() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        std::error_code ec;
        fs::remove(file, ec);
    }

    // Steps the game in real time, so that what it plays lands where it would on a sound card.
    void play(double seconds) {
        for (int i = 0; i < gametest::framesIn(seconds); ++i) {
            stage.stepFrame();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    // Closes the device, which writes out the rest of the recording.
    void stopRecording() { eng::installAudio(std::make_unique<eng::RecordingAudio>()); }

    fs::path file;
    std::string driver;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
};

TEST_F(MixLevelTest, ACoinChainOverTheMusicNeverClipsAndStaysLoud) {
    ASSERT_EQ(driver, "disk") << "SDL's disk audio driver is not available";
    isolateHero();
    SoundManage* sound = SoundManage::getInstance();
    sound->preloadSound();
    sound->playBackground(true);
    next = std::chrono::steady_clock::now();
    play(0.5);

    // The launch's sweep, then sixteen coins in a row, with a springboard and shoes among them.
    unpause();
    ground->addFoce(JUMP_SKILL, 3000);
    play(0.2);
    for (int coin = 0; coin < 16; ++coin) {
        touch(addItem(ITEM_SMALLMONEY, {hero->position().x, height() + 400}));
        if (coin == 8) touch(addItem(ITEM_TAIZI, {hero->position().x, height() + 400}));
        if (coin == 12) touch(addItem(ITEM_XIEZI, {hero->position().x, height() + 400}));
        play(0.15);
    }
    play(1.0);
    stopRecording();

    const Levels l = measure(file);
    RecordProperty("peak_dbfs", std::to_string(20 * std::log10(l.peak)));
    RecordProperty("rms_dbfs", std::to_string(l.rmsDb));
    RecordProperty("clipped_samples", std::to_string(l.clipped));
    std::printf("mix: %.2f s, peak %.2f dBFS, RMS %.2f dBFS, %ld clipped samples\n", l.seconds,
                20 * std::log10(l.peak), l.rmsDb, l.clipped);
    EXPECT_GT(l.seconds, 4.0) << "the recording is too short to hold the chain";
    EXPECT_EQ(l.clipped, 0);
    EXPECT_LE(l.peak, 0.8915) << "over the limiter's ceiling (-1 dBFS)";
    EXPECT_GE(l.rmsDb, kMinRmsDb) << "too quiet";
    EXPECT_LE(l.rmsDb, kMaxRmsDb) << "too loud";
}

}  // namespace
