// The bot's and the map checker's models of the jump rules, held to the real game: the game
// scene plays each kind of jump (headless, on the virtual clock, the item touched through the
// contact handler) and both models must predict its apex and its flight within one frame. A
// rule number that drifts in one place (the game, the bot or the checker) fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/GameRules.h"
#include "sim/WorldMotion.h"
#include "sim/WorldSnapshot.h"
#include "tests/game/SceneTestSupport.h"
#include "tools/mapcheck/climb_state.h"
#include "tools/mapcheck/game_rules.h"

namespace {

namespace mc = tools::mapcheck;

constexpr double kFrame = 1.0 / 60;
// Items touched before the measured one, this many frames apart (well into the fall).
constexpr int kSetUpFrames = 30;
// Longer than any flight.
constexpr int kMostFrames = 600;

// One jump as the game plays it or a model predicts it, from the moment of the touch.
struct Flight {
    float rise = 0;            // how far the world climbs to the apex
    double riseSeconds = 0;    // until the apex (the ascent's end)
    double flightSeconds = 0;  // until the hero dies, nothing met
    float heroTop = 0;         // the hero's highest screen y on the way
};

struct Case {
    const char* name;
    std::vector<ITEM_TYPE> before;  // touched first
    ITEM_TYPE kind;                 // the jump measured
};

// The checker's kind of an item, by its map name, as the checker reads maps.
mc::Kind checkerKind(ITEM_TYPE kind) {
    const auto k = mc::kindFromName(ITEM_NAMES[kind]);
    EXPECT_TRUE(k.has_value()) << ITEM_NAMES[kind];
    return k.value_or(mc::Kind::Coin);
}

class ModelsMatchGameTest : public gametest::SceneTest {
protected:
    ModelsMatchGameTest() {
        if (!game) return;
        unpause();
    }

    void startRun() {
        ground->doGameReplay();
        hero->doGameReplay();
        isolateHero();
        hero->setPositionY(sim::kHeroRest);
        motion.reset();
    }

    // What the bot sees now (the game's flow is not part of the rules: always running).
    sim::WorldSnapshot look() {
        sim::WorldSnapshot s = sim::takeSnapshot(stage);
        s.phase = sim::GamePhase::Running;
        return s;
    }
    // One frame of the game, seen by the bot's motion model as it sees every frame: after the
    // frame's contacts, before the next frame's moves.
    void frame() {
        frames(1);
        motion.observe(look());
    }
    void touchKind(ITEM_TYPE kind) {
        touch(addItem(kind, {270, 700}));
        motion.observe(look());
    }

    // Plays the case; `game` is what the game did, `bot` what the bot's motion model predicted
    // at the touch, `botJump` the jump its planner counts on for the item.
    void play(const Case& c, Flight& played, Flight& bot, float& botJump) {
        startRun();
        for (ITEM_TYPE k : c.before) {
            touchKind(k);
            for (int f = 0; f < kSetUpFrames; ++f) frame();
        }
        bool safeAfter = false;
        botJump = sim::jumpFor(c.kind, look(), safeAfter);
        const float from = height();
        touchKind(c.kind);
        EXPECT_EQ(motion.mode(), sim::WorldMotion::Mode::Rising);
        bot.rise = motion.riseDistance();
        bot.riseSeconds = motion.riseSeconds();
        bot.flightSeconds = motion.fallEndsIn();
        bot.heroTop = motion.heroY(motion.riseEndsIn());

        played.heroTop = hero->position().y;
        bool rising = true;
        for (int f = 1; f <= kMostFrames && !ground->isDead(); ++f) {
            frame();
            if (rising) played.heroTop = std::max(played.heroTop, hero->position().y);
            if (rising && !ground->getIsHeightCounting()) {
                rising = false;
                played.rise = height() - from;
                played.riseSeconds = f * kFrame;
            }
            if (ground->isDead()) played.flightSeconds = f * kFrame;
        }
    }

    sim::WorldMotion motion;
};

// The checker's climb state through the same touches, frame by frame in the engine's order
// (the 0.1 s steps, then the moves).
Flight checkerFlight(const Case& c) {
    mc::ClimbState st = mc::ClimbState::start(0, 0, 0);
    int frame = 0;
    auto step = [&] {
        if (frame++ % mc::rules::kTickFrames == 0) {
            st.tickManagerClocks();
            st.tickHeroClock();
        }
        return st.stepTweens();
    };
    for (ITEM_TYPE k : c.before) {
        st.touch(checkerKind(k));
        for (int f = 0; f < kSetUpFrames; ++f) step();
    }
    Flight out;
    const float from = st.height();
    EXPECT_TRUE(st.touch(checkerKind(c.kind)));
    out.heroTop = st.heroY.value();
    bool rising = true;
    for (int f = 1; f <= kMostFrames; ++f) {
        const bool alive = step();
        if (rising) out.heroTop = std::max(out.heroTop, st.heroY.value());
        if (rising && st.falling) {
            rising = false;
            out.rise = st.height() - from;
            out.riseSeconds = f * kFrame;
        }
        if (!alive) {
            out.flightSeconds = f * kFrame;
            break;
        }
    }
    return out;
}

const Case kCases[] = {
    {"normal (coin)", {}, ITEM_SMALLMONEY},
    {"springboard", {}, ITEM_TAIZI},
    {"magnet", {ITEM_CITIE}, ITEM_BIGMONEY},
    {"shoes, first", {}, ITEM_XIEZI},
    {"shoes, next", {ITEM_XIEZI}, ITEM_SMALLMONEY1},
    {"star", {}, ITEM_BLUESTAR2},
    {"map star", {}, ITEM_BLUESTAR},
    {"star under shoes", {ITEM_XIEZI}, ITEM_BLUESTAR2},
    {"skill", {}, ITEM_POWER},
    {"skill under shoes", {ITEM_XIEZI}, ITEM_POWER},
    {"fall", {}, ITEM_BIGMONEY1},
    {"fall with parachute", {}, ITEM_SAN},
};

TEST_F(ModelsMatchGameTest, BotAndCheckerPredictEachJumpWithinAFrame) {
    ASSERT_NE(game, nullptr);
    constexpr float kPoint = 1;  // the checker starts its moves from whole points
    constexpr double kOneFrame = kFrame + 1e-6;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Flight played, bot;
        float botJump = 0;
        play(c, played, bot, botJump);
        const Flight checker = checkerFlight(c);
        ASSERT_GT(played.flightSeconds, 0) << "the hero did not die";

        EXPECT_TRUE(sim::bouncesHero(c.kind));
        EXPECT_NEAR(botJump, played.rise, kPoint);
        EXPECT_NEAR(bot.rise, played.rise, kPoint);
        EXPECT_NEAR(checker.rise, played.rise, kPoint);

        EXPECT_NEAR(bot.riseSeconds, played.riseSeconds, kOneFrame);
        EXPECT_NEAR(checker.riseSeconds, played.riseSeconds, kOneFrame);
        EXPECT_NEAR(bot.flightSeconds, played.flightSeconds, kOneFrame);
        EXPECT_NEAR(checker.flightSeconds, played.flightSeconds, kOneFrame);

        EXPECT_NEAR(bot.heroTop, played.heroTop, kPoint);
        EXPECT_NEAR(checker.heroTop, played.heroTop, kPoint);
    }
}

}  // namespace
