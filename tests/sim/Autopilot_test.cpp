/*
 * Plays the game with the bot on a stage stepped frame by frame and checks how long it survives,
 * how it answers a death and that its tilt keeps to its limits. Whole games go through play(),
 * which launches the game on a given store, runs a session for a number of seconds and hands back
 * the statistics and a hash of the end state. Tests that look at single frames step an Autopilot
 * themselves, calling step() before stepFrame() so that its input is there for the frame.
 */
#include "sim/Autopilot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "sim/GamePhase.h"
#include "sim/Session.h"
#include "tests/sim/SimTestSupport.h"

namespace {

using sim::AutopilotOptions;
using sim::DeathPolicy;

// A session with the bot from the launch of the game; the statistics after `seconds`.
struct PlayedSession {
    sim::RunStats stats;
    sim::GamePhase endPhase = sim::GamePhase::None;
    // Real time for the frames and finish(), printed but not checked, so a slow machine can't fail
    // a test.
    double wallSeconds = 0;
    std::uint64_t hash = 0;  // of the end state: the same play gives the same hash
};

// Takes over the store, which must hold its starting values before the call. Failures are recorded
// with EXPECT, since ASSERT can't be used in a function that returns a value; without a session
// the default result comes back.
PlayedSession play(const AutopilotOptions& pilot, double seconds,
                   std::unique_ptr<eng::Prefs> store = eng::Prefs::inMemory()) {
    PlayedSession out;
    simtest::Game game(std::move(store));
    sim::SessionOptions o;
    o.autopilot = pilot;
    auto session = sim::Session::create(o);
    EXPECT_TRUE(session.ok());
    if (!session.ok()) return out;
    EXPECT_TRUE(game.launch());
    EXPECT_TRUE((*session)->start(game.stage).ok());
    const auto t0 = std::chrono::steady_clock::now();
    game.run(simtest::Game::framesIn(seconds));
    auto finished = (*session)->finish(game.stage);
    EXPECT_TRUE(finished.ok());
    if (finished.ok()) out.hash = *finished;
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.stats = (*session)->stats();
    out.endPhase = sim::currentPhase(game.stage);
    return out;
}

int deaths(const sim::RunStats& s) { return s.fallDeaths + s.spikeDeaths; }

TEST(AutopilotTest, WithDefaultLimitsClimbsThroughTenMinutesOfPlay) {
    const AutopilotOptions pilot;  // reaction 0.15 s, max tilt 0.6 g, policy mixed
    const PlayedSession p = play(pilot, 600);
    const sim::RunStats& s = p.stats;
    std::printf(
        "autopilot, 600 s: %zu runs, median run %.1f s, best height %d, deaths fall %d spike %d, "
        "%d segments "
        "(%zu distinct maps), state %016llx, wall %.2f s\n",
        s.runs.size(), s.medianRunSeconds(), s.bestHeight(), s.fallDeaths, s.spikeDeaths,
        s.segments, s.maps.size(), static_cast<unsigned long long>(p.hash), p.wallSeconds);
    for (const sim::RunRecord& r : s.runs)
        std::printf("  run %.1f s height %d score %d coins %d deaths %d/%d segments %d %s\n",
                    r.seconds, r.height, r.score, r.coins, r.fallDeaths, r.spikeDeaths, r.segments,
                    r.end.c_str());
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(s.faults.empty()) << s.faults.front();
    ASSERT_FALSE(s.runs.empty());
    EXPECT_GE(s.medianRunSeconds(), 60.0) << "half the runs last a minute or more";
    EXPECT_LE(deaths(s), 10) << "at most one death per minute of play";
    EXPECT_GE(s.bestHeight(), 100000);
    EXPECT_EQ(s.maps.size(), 30u) << "every map segment is reached";
    EXPECT_GE(s.segments, 100);
    // No revive charges in a fresh store: under the mixed policy every death ended its run,
    // except one the session may have ended on.
    EXPECT_GE(s.replays, deaths(s) - 1);
    EXPECT_LE(s.replays, deaths(s));
    EXPECT_EQ(s.revives, 0);
    EXPECT_NE(p.endPhase, sim::GamePhase::Unknown);
}

// The bot's thinking allocates nothing once its buffers have grown: a snapshot taken into
// storage that has seen as many items keeps its buffer.
TEST(AutopilotTest, SnapshotsReuseTheirItemStorage) {
    simtest::Game game;
    sim::Autopilot pilot;
    ASSERT_TRUE(game.launch());
    // 1200 frames, 20 s at 60 a second, for the bot to get from the launch into a run.
    for (int f = 0; f < 60 * 20; ++f) {
        pilot.step(game.stage);
        game.stage.stepFrame();
    }
    sim::WorldSnapshot s = sim::takeSnapshot(game.stage);
    ASSERT_FALSE(s.items.empty()) << "a run is on";
    // Reserving may move the buffer, so it comes before the address is taken. The stage isn't
    // stepped between the two snapshots, so the second needs no more room than the first.
    s.items.reserve(s.items.size() * 2);
    const sim::ItemView* storage = s.items.data();
    sim::takeSnapshot(game.stage, s);
    EXPECT_EQ(s.items.data(), storage);
    EXPECT_GT(pilot.plans(), 0u);
    EXPECT_LT(pilot.plans(), game.stage.frames()) << "it plans when the picture changes";
}

// A bot that cannot tilt dies quickly; what it does then is the policy's.
struct PolicyCase {
    DeathPolicy policy;
    int storedRevives;
    bool revives;
    bool replays;
};

class AutopilotPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(AutopilotPolicyTest, AnswersTheReviveDialogAsItsPolicySays) {
    const PolicyCase c = GetParam();
    AutopilotOptions pilot;
    pilot.policy = c.policy;
    pilot.maxTilt = 0;
    auto store = eng::Prefs::inMemory();
    store->setInt("fuhuocount", c.storedRevives);
    const PlayedSession p = play(pilot, 90, std::move(store));
    const sim::RunStats& s = p.stats;
    EXPECT_TRUE(s.faults.empty()) << s.faults.front();
    // Three deaths are the least that can show Mixed with 2 stored revives changing over: two
    // revives, then a replay.
    ASSERT_GE(deaths(s), 3);
    EXPECT_EQ(s.revives > 0, c.revives);
    EXPECT_EQ(s.replays > 0, c.replays);
    if (c.policy == DeathPolicy::Mixed) {
        EXPECT_EQ(s.revives, c.storedRevives);
    }
    // Every death is answered, except one the session may have ended on.
    EXPECT_GE(s.revives + s.replays, deaths(s) - 1);
    // No death is answered twice: with 5 deaths, revives and replays together must come to 4 or 5.
    EXPECT_LE(s.revives + s.replays, deaths(s));
}

// Revive starts with no stored revives and must still revive, while Replay has 3 and must not use
// them. The Mixed cases differ only in stock: with 2, both must be used and replays seen as well;
// with 0, there are replays only.
INSTANTIATE_TEST_SUITE_P(Policies, AutopilotPolicyTest,
                         ::testing::Values(PolicyCase{DeathPolicy::Revive, 0, true, false},
                                           PolicyCase{DeathPolicy::Replay, 3, false, true},
                                           PolicyCase{DeathPolicy::Mixed, 2, true, true},
                                           PolicyCase{DeathPolicy::Mixed, 0, false, true}));

// Exactly one accelerometer sample per frame, within the tilt bound, changing by at most the
// step from the sample before.
struct LimitCase {
    double reaction;
    double maxTilt;
};

class AutopilotLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(AutopilotLimitTest, TiltsOncePerFrameWithinItsLimits) {
    const LimitCase c = GetParam();
    simtest::Game game;
    AutopilotOptions o;
    o.reaction = c.reaction;
    o.maxTilt = c.maxTilt;
    sim::Autopilot pilot(o);
    ASSERT_TRUE(game.launch());
    std::vector<int> samplesInFrame;
    std::vector<double> tilts;
    // The lambda holds references to both vectors and writes to back(), so each frame pushes its
    // counter before the stage is stepped.
    game.stage.input().setDeliveryObserver([&](const eng::InputEvent& e) {
        if (e.kind != eng::InputEvent::Kind::Acceleration) return;
        ++samplesInFrame.back();
        tilts.push_back(e.g.x);
    });
    double steered = 0;
    std::vector<bool> fading;
    for (int f = 0; f < 60 * 40; ++f) {
        samplesInFrame.push_back(0);
        // Read on both sides of the step, since a fade can begin or end inside the frame.
        const bool before = game.stage.inTransition();
        pilot.step(game.stage);
        game.stage.stepFrame();
        // The stage drops queued input while a scene fades.
        fading.push_back(before || game.stage.inTransition());
        steered = std::max(steered, std::fabs(pilot.tilt()));
    }
    // The game was declared before the vectors and is destroyed after them, so the observer must
    // go before its references dangle.
    game.stage.input().setDeliveryObserver({});
    for (std::size_t f = 0; f < samplesInFrame.size(); ++f)
        ASSERT_EQ(samplesInFrame[f], fading[f] ? 0 : 1) << "frame " << f;
    for (std::size_t i = 0; i < tilts.size(); ++i) {
        ASSERT_LE(std::fabs(tilts[i]), c.maxTilt + 1e-12) << "sample " << i;
        // Only delivered samples are listed, so the ones on either side of a fade are neighbours
        // here and the step limit is checked across it too.
        if (i > 0) {
            ASSERT_LE(std::fabs(tilts[i] - tilts[i - 1]), o.tiltStep + 1e-12) << "sample " << i;
        }
    }
    EXPECT_GT(steered, c.maxTilt / 2) << "the bot steered at all";
}

INSTANTIATE_TEST_SUITE_P(Limits, AutopilotLimitTest,
                         ::testing::Values(LimitCase{0.15, 0.6}, LimitCase{0.3, 0.3},
                                           LimitCase{0.0, 1.0}));

// The tilt for a distance brings the hero there without passing it by more than one step.
TEST(AutopilotTest, TiltForADistanceArrivesWithoutOvershooting) {
    for (const double maxTilt : {0.2, 0.6, 1.0}) {
        for (const float distance : {1.0f, 7.0f, 40.0f, 135.0f, 270.0f}) {
            float x = 0;
            double tilt = 0;
            float furthest = 0;
            for (int f = 0; f < 240; ++f) {
                const float left = distance - x;
                // tiltFor works on the bare distance; copysign puts the direction back, so the
                // wanted tilt reverses once x has passed the target.
                const double want =
                    std::copysign(sim::Autopilot::tiltFor(std::fabs(left), maxTilt, 0.1), left);
                // Moves the tilt towards the wanted one by at most 0.1 a frame. With 0.6 wanted
                // from rest, tilt goes 0.1, 0.2, 0.3 and x goes 2.5, 7.5, 15.
                tilt += std::clamp(want - tilt, -0.1, 0.1);
                x += static_cast<float>(25 * tilt);
                furthest = std::max(furthest, x);
            }
            EXPECT_NEAR(x, distance, 1.5) << "max " << maxTilt << " distance " << distance;
            // 2.5 is the distance one tilt step of 0.1 covers in a frame, 25 * 0.1.
            EXPECT_LE(furthest, distance + 2.5f) << "max " << maxTilt << " distance " << distance;
        }
    }
    EXPECT_EQ(sim::Autopilot::tiltFor(0, 0.6, 0.1), 0);
    EXPECT_EQ(sim::Autopilot::tiltFor(1000, 0.6, 0.1), 0.6);
}

TEST(AutopilotTest, PolicyNamesReadBack) {
    for (const DeathPolicy p : {DeathPolicy::Revive, DeathPolicy::Replay, DeathPolicy::Mixed})
        EXPECT_EQ(sim::parseDeathPolicy(sim::deathPolicyName(p)), p);
    EXPECT_FALSE(sim::parseDeathPolicy("Revive").has_value());
    EXPECT_FALSE(sim::parseDeathPolicy("").has_value());
}

}  // namespace
