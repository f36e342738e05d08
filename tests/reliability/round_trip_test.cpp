// Main menu to game scene and back, 1000 times in one process, on the real assets: half the
// visits leave from the start panel, half from the pause dialog in the middle of a run. Every
// scene, layer, item and body a visit builds must go with it: the number of live engine
// objects after the last round equals the number after round 10 (caches are warm by then),
// and under the asan preset LeakSanitizer checks that no memory is left behind at exit.
// UPDRAFT_ROUND_TRIPS overrides the number of rounds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/ref.h"
#include "engine/platform/application.h"
#include "game/app/GameEntry.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

constexpr int kWarmRounds = 10;
constexpr int kDefaultRounds = 1000;
// Buttons, by tag: the start panel's start and back, the HUD's pause, the pause dialog's menu.
constexpr int kPanelStart = 10;
constexpr int kPanelBack = 8;
constexpr int kHudPause = 189;
constexpr int kPauseMenu = 203;
// Game seconds: the menu's loading pulse, a cross-fade, ready/go, a little play.
constexpr double kLoading = 1.3;
constexpr double kFade = 1.0;
constexpr double kReadyGo = 3.0;
constexpr double kPlay = 1.0;

class RoundTripTest : public gametest::ScreenTest {
protected:
    template <class T>
    T* screen() const {
        eng::Scene* s = stage.runningScene();
        return s && s->childCount() == 1 ? dynamic_cast<T*>(s->children().front().get()) : nullptr;
    }
    // The cross-fade, and the frame that destroys the old scene.
    void fade() {
        run(kFade);
        frames(1);
    }
};

TEST_F(RoundTripTest, AThousandVisitsOfTheGameLeaveNoObjectBehind) {
    const char* env = std::getenv("UPDRAFT_ROUND_TRIPS");
    const int rounds =
        env != nullptr && std::atoi(env) > kWarmRounds ? std::atoi(env) : kDefaultRounds;
    GameData::getInstance()->saveTeach();  // no teaching picture: every run starts the same way
    std::unique_ptr<eng::Application> app = makeGameApplication();
    ASSERT_TRUE(app->onLaunched());

    std::int64_t warm = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        MenuPageScene* menu = screen<MenuPageScene>();
        ASSERT_NE(menu, nullptr);
        tap(menu->getStartButton());
        run(kLoading);
        frames(1);
        fade();
        GameScene* game = screen<GameScene>();
        ASSERT_NE(game, nullptr);
        if (round % 2 == 1) {
            tap(game->getRankLayer()->getPanel()->childWidget(kPanelBack));
        } else {
            tap(game->getRankLayer()->getPanel()->childWidget(kPanelStart));
            run(kReadyGo + kPlay);
            ASSERT_FALSE(game->getIsPause()) << "the run is on";
            tap(game->getButtonLayer()->getPanel()->childWidget(kHudPause));
            ASSERT_TRUE(game->getPauseLayer()->isVisible());
            tap(game->getPauseLayer()->getPanel()->childWidget(kPauseMenu));
        }
        fade();
        ASSERT_NE(screen<MenuPageScene>(), nullptr) << "back on the main menu";
        if (round == kWarmRounds) warm = eng::Ref::liveCount();
    }
    EXPECT_EQ(eng::Ref::liveCount(), warm)
        << "live engine objects after round " << kWarmRounds << " and after round " << rounds;
    std::cout << "round trips: " << rounds << ", live engine objects " << warm << "\n";
    RecordProperty("rounds", rounds);
}

}  // namespace
