// The game drawn between its fixed steps: at 60 Hz the frames are the steps' own pictures; on
// faster and slower displays the world's scroll is drawn where the display's moment falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/assets/frame_cache.h"
#include "engine/audio/recording_audio.h"
#include "engine/backends/headless/offscreen_canvas.h"
#include "engine/runtime/services.h"
#include "engine/scene/frame_pacer.h"
#include "engine/storage/prefs.h"
#include "game/actors/Hero.h"
#include "game/scene/GameScene.h"
#include "game/screens/RankLayer.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/GameTestSupport.h"

namespace {

constexpr int kStartButton = 10;  // on the start panel

// The stage drawn as it is now into a small offscreen picture; a digest of its pixels.
class Pictures {
public:
    std::uint64_t take(const eng::Stage& stage) {
        if (!canvas_) {
            auto made = eng::OffscreenCanvas::create({270, 480}, stage.designSize());
            EXPECT_TRUE(made.ok()) << made.error().message;
            if (!made.ok()) return 0;
            canvas_ = std::move(made).value();
        }
        canvas_->draw(stage);
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 270; ++x) {
                const eng::Color c = canvas_->pixel(x, y);
                for (std::uint8_t v : {c.r, c.g, c.b, c.a}) h = (h ^ v) * 1099511628211ull;
            }
        return h;
    }

private:
    std::unique_ptr<eng::OffscreenCanvas> canvas_;
};

// A fresh install of the game on a stage of its own (particle seeds, caches and singletons all
// new), its first run started and through Ready/Go: the launch climb under way.
class StartedRun {
public:
    StartedRun() {
        resetSingletons();
        eng::installAudio(std::make_unique<eng::RecordingAudio>());
        stage.setWallClock(std::make_unique<gametest::FixedWallClock>());
        eng::installPrefs(eng::Prefs::inMemory());
        GameData::getInstance()->saveTeach();
        EXPECT_TRUE(eng::frameCache().addSheet("common/item.plist").ok());
        EXPECT_TRUE(eng::armatureCache().addFile("common/hero.ExportJson").ok());
        MapManager::getInstance();
        eng::Ptr<eng::Scene> scene = GameScene::creatGameScene();
        EXPECT_TRUE(scene);
        if (!scene) return;
        stage.runWithScene(scene);
        game = GameScene::getInstance();
        const eng::Node* start = game->getRankLayer()->getPanel()->childWidget(kStartButton);
        const eng::Size s = start->contentSize();
        stage.input().tap(stage.runningScene(), start->toWorld({s.width / 2, s.height / 2}));
        for (int k = 0; k < gametest::framesIn(3.5); ++k) stage.stepFrame();
        EXPECT_FALSE(game->getIsPause());
    }
    ~StartedRun() {
        stage.runWithScene(eng::Scene::create());
        resetSingletons();
    }
    static void resetSingletons() {
        MapManager::resetForTesting();
        SoundManage::resetForTesting();
        GameData::resetForTesting();
    }

    eng::Stage stage;
    GameScene* game = nullptr;
};

TEST(DrawnMotion, At60HzEveryFrameIsTheNewestStepsOwnPicture) {
    constexpr int kFrames = 45;
    Pictures pictures;
    // The steps drawn as they are, as the game was drawn before frames were interpolated.
    std::vector<std::uint64_t> steps;
    {
        StartedRun run;
        ASSERT_NE(run.game, nullptr);
        for (int k = 0; k < kFrames; ++k) {
            run.stage.stepFrame();
            steps.push_back(pictures.take(run.stage));
        }
    }
    // The same run again, through the pacer on a 60 Hz display.
    StartedRun run;
    ASSERT_NE(run.game, nullptr);
    eng::FramePacer pacer(run.stage);
    double t = 0;
    for (int k = 0; k < kFrames; ++k) {
        ASSERT_EQ(pacer.frame(t).steps, 1);
        t += 1.0 / 60;
        ASSERT_EQ(pictures.take(run.stage), steps[static_cast<std::size_t>(k)]) << "frame " << k;
    }
    // The run moved: the frames compared are not one picture.
    EXPECT_NE(steps.front(), steps.back());
}

// Where a node's origin is drawn now (its own and its ancestors' drawn moves).
eng::Vec2 drawnAt(const eng::Stage& stage, const eng::Node* node) {
    const eng::DrawMoment moment{stage.frames() - 1, static_cast<float>(stage.drawFraction())};
    eng::Affine world = eng::Affine::identity();
    for (const eng::Node* n = node; n != nullptr; n = n->parent())
        world = n->drawnLocalTransform(moment) * world;
    return {world.tx, world.ty};
}

float drawnWorldY(const eng::Stage& stage, const GameScene& game) {
    return drawnAt(stage, game.getGroundManage()->getItemGround()).y;
}

TEST(DrawnMotion, TheLaunchClimbScrollsEvenlyOnDisplaysOf144And50Hz) {
    for (double hz : {144.0, 50.0}) {
        SCOPED_TRACE(hz);
        StartedRun run;
        ASSERT_NE(run.game, nullptr);
        eng::FramePacer pacer(run.stage);
        std::vector<float> ys;
        double t = 0;
        for (int k = 0; k < static_cast<int>(hz); ++k) {
            pacer.frame(t);
            t += 1.0 / hz;
            ys.push_back(drawnWorldY(run.stage, *run.game));
        }
        // The launch moves the world at one speed: every frame must advance it by the same
        // amount, to a hundredth of a point (a step is 22 points; drawing only the steps would
        // give 0 or 22 at 144 Hz, and 22 or 44 at 50 Hz).
        constexpr float kBound = 0.01f;
        const float steady = (ys.front() - ys.back()) / static_cast<float>(ys.size() - 1);
        EXPECT_GT(steady, 1.0f);
        float worst = 0;
        for (std::size_t k = 1; k < ys.size(); ++k)
            worst = std::max(worst, std::fabs((ys[k - 1] - ys[k]) - steady));
        EXPECT_LT(worst, kBound) << "steady advance " << steady;
    }
}

// Runs one step in which `fn` acts.
void stepWith(eng::Stage& stage, std::function<void()> fn) {
    stage.post(std::move(fn));
    stage.stepFrame();
}

TEST(DrawnMotion, TheGamesJumpsAreDrawnWhereTheyLandNotSmeared) {
    StartedRun run;
    ASSERT_NE(run.game, nullptr);
    eng::Stage& stage = run.stage;
    Hero* hero = run.game->getCurHero();
    for (int k = 0; k < 60; ++k) stage.stepFrame();  // the world has climbed

    // Half-way between two steps, a jumped node stands where the newest step put it.
    auto expectLanded = [&](const eng::Node* node, const char* what) {
        stage.setDrawFraction(0.5);
        const eng::Vec2 halfway = drawnAt(stage, node);
        stage.setDrawFraction(1);
        const eng::Vec2 landed = drawnAt(stage, node);
        EXPECT_EQ(halfway.x, landed.x) << what;
        EXPECT_EQ(halfway.y, landed.y) << what;
    };

    // Across the wrap edge of the 540-point screen: out on the right, in on the left.
    stepWith(stage, [&] { hero->setPositionX(538); });
    stepWith(stage, [&] { hero->setPosXInScreen(6); });
    ASSERT_LT(hero->position().x, 10);
    expectLanded(hero, "the hero through the wrap edge");
    // A move that does not wrap still slides.
    stepWith(stage, [&] { hero->setPosXInScreen(6); });
    stage.setDrawFraction(0.5);
    EXPECT_NEAR(drawnAt(stage, hero).x, hero->worldTransform().tx - 3, 1e-3);

    // A replay puts the hero, the world and the sky back at the start in one step.
    ASSERT_LT(run.game->getGroundManage()->getItemGround()->position().y, -100);
    stepWith(stage, [&] { run.game->callGameRePlay(); });
    expectLanded(hero, "the hero at the start");
    expectLanded(run.game->getGroundManage()->getItemGround(), "the world at the start");
    expectLanded(run.game->getBackGround(), "the sky at the start");
}

}  // namespace
