// The ready/go overlay on the real game scene: two pops of 1.5 s at (270, 450) from half to
// full size, the run starting after 3.0 s, and an empty layer afterwards.
#include "game/screens/GameTipsLayer.h"

#include <gtest/gtest.h>

#include "game/screens/GameButtonLayer.h"
#include "game/screens/RankLayer.h"
#include "game/world/GroundManage.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

class GameTipsLayerTest : public gametest::ScreenTest {
protected:
    void SetUp() override {
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
    }
    GameTipsLayer* tips() const { return game->getGameTipsLayer(); }
    // Null unless the layer holds exactly one child. The pointer does not own the node, which may
    // be gone once the next picture replaces it.
    eng::Node* picture() const {
        return tips()->childCount() == 1 ? tips()->children().front().get() : nullptr;
    }

    GameScene* game = nullptr;
};

TEST_F(GameTipsLayerTest, ReadyThenGoThenTheRunStartsAfterThreeSeconds) {
    EXPECT_EQ(tips()->zOrder(), 18);
    EXPECT_EQ(tips()->childCount(), 0u);
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    eng::Node* ready = picture();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->position(), (eng::Vec2{270, 450}));
    EXPECT_FLOAT_EQ(ready->scale(), 0.5f);

    // 1.5 s is 90 frames, so after 89 the first picture is still up and almost full size, and the
    // 90th swaps it for the second at half size.
    frames(gametest::framesIn(1.5) - 1);
    ASSERT_EQ(picture(), ready);
    EXPECT_NEAR(ready->scale(), 1.0f, 0.01f);
    frames(1);
    eng::Node* go = picture();
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go, ready);
    EXPECT_EQ(go->position(), (eng::Vec2{270, 450}));
    EXPECT_FLOAT_EQ(go->scale(), 0.5f);

    frames(gametest::framesIn(1.5) - 1);
    // 179 frames have passed since the tap. The 180th ends the pause, starts the launch skill jump
    // and empties the layer.
    EXPECT_TRUE(game->getIsPause()) << "still counting in just before 3.0 s";
    EXPECT_FALSE(game->getButtonLayer()->getPanel()->isEnabled());
    EXPECT_NEAR(go->scale(), 1.0f, 0.01f);
    frames(1);
    EXPECT_FALSE(game->getIsPause());
    EXPECT_TRUE(game->getGroundManage()->isUseSkillJump());
    EXPECT_EQ(tips()->childCount(), 0u);
}

TEST_F(GameTipsLayerTest, ThePopOvershootsBeforeItSettles) {
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    float largest = 0;
    // The scale is read after each frame and the loop stops one frame short of the swap, so the
    // samples all come from the first picture. A pop that merely grew from 0.5 to 1.0 would never
    // pass 1.0.
    for (int i = 0; i < gametest::framesIn(1.5) - 1; ++i) {
        frames(1);
        largest = std::max(largest, picture()->scale());
    }
    EXPECT_GT(largest, 1.0f);
}

}  // namespace
