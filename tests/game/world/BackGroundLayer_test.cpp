/*
 * Checks the three stacked background pictures that drift behind the climb at a fiftieth of the
 * ground's movement. The fixture puts the layer into a running scene, so frames() plays its drift,
 * while the tests call update() by hand for the step that re-stacks the pictures and holds the
 * layer at or below its start. A layer y below zero means the view has climbed: -960 is one
 * screen. Pausing stops both the drift and the re-stacking.
 */
#include "game/world/BackGroundLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/sprite.h"
#include "tests/game/GameTestSupport.h"

namespace {

using gametest::framesIn;

class BackGroundLayerTest : public gametest::GameTest {
protected:
    BackGroundLayerTest() {
        stage.runWithScene(scene);
        bg = BackGroundLayer::create();
        EXPECT_NE(bg, nullptr);
        if (bg) scene->addChild(bg, 5);
    }
    float y() const { return bg->position().y; }

    eng::Ptr<eng::Scene> scene = eng::Scene::create();
    BackGroundLayer* bg = nullptr;
};

TEST_F(BackGroundLayerTest, ThreePicturesStackedOneScreenApart) {
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getBgStart()->position(), (eng::Vec2{270, 480}));
    EXPECT_EQ(bg->getBgOdd()->position(), (eng::Vec2{270, 1440}));
    EXPECT_EQ(bg->getBgEven()->position(), (eng::Vec2{270, 2400}));
    EXPECT_EQ(bg->getBgStart()->zOrder(), 5);
    EXPECT_EQ(bg->getBgOdd()->zOrder(), 5);
    EXPECT_EQ(bg->getBgEven()->zOrder(), 6);
}

TEST_F(BackGroundLayerTest, RestacksByTheBandTheViewSankInto) {
    ASSERT_NE(bg, nullptr);
    struct Case {
        float layerY;
        float oddY, evenY;
    };
    // The band is how many whole screens the layer has sunk: 1920 / 960 = 2, and 3000 / 960 gives
    // 3. From one band to the next, one picture stays and the other jumps two screens up, over it.
    const Case cases[] = {
        {-960, 960 + 480, 1920 + 480},    // band 1: odd below, even above
        {-1920, 2880 + 480, 1920 + 480},  // band 2: the two swap
        {-3000, 2880 + 480, 3840 + 480},  // band 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerY);
        bg->setPositionY(c.layerY);
        bg->update(0.1f);
        EXPECT_EQ(bg->getBgOdd()->position().y, c.oddY);
        EXPECT_EQ(bg->getBgEven()->position().y, c.evenY);
    }
    bg->getBgStart()->setPositionY(0);
    bg->setPositionY(0);
    bg->update(0.1f);
    EXPECT_EQ(bg->getBgStart()->position().y, 480);
}

TEST_F(BackGroundLayerTest, NeverRisesAboveItsStart) {
    ASSERT_NE(bg, nullptr);
    bg->setPositionY(12.5f);
    bg->update(0.1f);
    EXPECT_EQ(y(), 0);
}

TEST_F(BackGroundLayerTest, DriftsAFiftiethOfEachMove) {
    ASSERT_NE(bg, nullptr);
    bg->callGroundMoveDown(350);  // 7 points in 0.546875 s
    // The drift ends in the 33rd frame (0.546875 x 60 = 32.8), so it is checked shortly before and
    // just after.
    frames(framesIn(0.546875) - 2);
    EXPECT_GT(y(), -7);
    frames(3);
    EXPECT_FLOAT_EQ(y(), -7);
    bg->setPositionY(-100);
    bg->callGroundMoveUp(960);  // 19.2 up in 1.5 s
    frames(framesIn(1.5));
    EXPECT_FLOAT_EQ(y(), -100 + 19.2f);
}

// A fall near the start: the drift ends at the start instead of rising above it between update
// steps (the view's bottom would show through for the whole fall).
TEST_F(BackGroundLayerTest, AFallNearTheStartDriftsNoHigherThanTheStart) {
    ASSERT_NE(bg, nullptr);
    // An unlimited drift of 19.2 from -7 would reach 12.2. update() runs once in 6 frames, about
    // 0.1 s, so the height is sampled every frame to catch a rise between two steps.
    bg->setPositionY(-7);
    bg->callGroundMoveUp(960);
    float highest = y();
    for (int f = 0; f < framesIn(1.5) + 2; ++f) {
        frames(1);
        if (f % 6 == 0) bg->update(0.1f);
        highest = std::max(highest, y());
    }
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(y(), 0);
}

TEST_F(BackGroundLayerTest, PauseStopsADriftAndANewDriftStartsFromWhereItIs) {
    ASSERT_NE(bg, nullptr);
    bg->callGroundMoveDown(960);
    frames(30);
    bg->setPause(true);
    const float at = y();
    frames(60);
    EXPECT_EQ(y(), at);
    // Band 2 would move the odd picture to 3360; it stays at 1440. The old y is put back before
    // the pause ends so the next drift is measured from where the first one stopped.
    bg->setPositionY(-2000);
    bg->update(0.1f);  // paused: no re-stacking either
    EXPECT_EQ(bg->getBgOdd()->position().y, 1440);
    bg->setPositionY(at);
    bg->setPause(false);
    // The new drift covers its full 19.2 and replaces the one cut off after 0.5 s, whose remainder
    // is not added.
    bg->callGroundMoveDown(960);
    frames(framesIn(1.5));
    EXPECT_FLOAT_EQ(y(), at - 19.2f);
}

}  // namespace
