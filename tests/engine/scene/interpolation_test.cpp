// Drawing between fixed steps: where nodes are drawn at a fraction, which moves are jumps, and
// how evenly a steady scroll advances on displays that do not run at the step rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/tween.h"
#include "engine/scene/canvas.h"
#include "engine/scene/frame_pacer.h"
#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

// Remembers where it was last drawn (its anchor point in design space).
struct Probe final : Node {
    void draw(Canvas&, const Affine& world, float) const override {
        drawnAt = {world.tx, world.ty};
    }
    mutable Vec2 drawnAt{-1e9f, -1e9f};
};

Vec2 drawnAt(Stage& stage, const Probe& probe) {
    NullCanvas canvas;
    stage.render(canvas);
    return probe.drawnAt;
}

struct World {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    Ptr<Probe> parent = make<Probe>();
    Ptr<Probe> probe = make<Probe>();
    World() {
        stage.runWithScene(scene);
        scene->addChild(parent);
        parent->addChild(probe);
        stage.stepFrame();
    }
    // Runs one step in which `fn` changes the scene.
    void step(const std::function<void()>& fn) {
        stage.post(fn);
        stage.stepFrame();
    }
};

struct MoveCase {
    const char* name;
    std::function<void(World&)> steps;  // what the steps do to the probe (starting at x = 0)
    float drawnX;  // where it is drawn a quarter of the way into the newest step
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class DrawnBetweenSteps : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DrawnBetweenSteps, AtAQuarterOfTheNewestStep) {
    World w;
    GetParam().steps(w);
    w.stage.setDrawFraction(0.25);
    EXPECT_FLOAT_EQ(drawnAt(w.stage, *w.probe).x, GetParam().drawnX);
    // At fraction 1 every node is exactly where the rules put it.
    w.stage.setDrawFraction(1);
    EXPECT_EQ(drawnAt(w.stage, *w.probe).x, w.probe->worldTransform().tx);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, DrawnBetweenSteps,
    ::testing::Values(MoveCase{"a_move_in_the_newest_step_slides",
                               [](World& w) { w.step([&] { w.probe->setPosition(8, 0); }); }, 2},
                      MoveCase{"moves_twice_in_a_step_slide_from_where_the_step_found_it",
                               [](World& w) {
                                   w.step([&] { w.probe->setPosition(4, 0); });
                                   w.step([&] {
                                       w.probe->setPosition(100, 0);
                                       w.probe->setPosition(12, 0);
                                   });
                               },
                               6},
                      MoveCase{"a_move_in_an_earlier_step_stands",
                               [](World& w) {
                                   w.step([&] { w.probe->setPosition(8, 0); });
                                   w.stage.stepFrame();
                               },
                               8},
                      MoveCase{"a_jump_is_drawn_where_it_lands",
                               [](World& w) { w.step([&] {
                                                  w.probe->jumpTo({8, 0});
                                              }); }, 8},
                      MoveCase{"a_move_marked_as_a_jump_afterwards_too",
                               [](World& w) {
                                   w.step([&] {
                                       w.probe->setPosition(8, 0);
                                       w.probe->skipInterpolation();
                                   });
                               },
                               8},
                      MoveCase{"a_jump_does_not_last_into_the_next_step",
                               [](World& w) {
                                   w.step([&] { w.probe->jumpTo({8, 0}); });
                                   w.step([&] { w.probe->setPosition(16, 0); });
                               },
                               10},
                      MoveCase{"a_node_entering_this_step_is_not_slid_in",
                               [](World& w) {
                                   w.step([&] {
                                       w.probe->removeFromParent();
                                       w.probe->setPosition(8, 0);
                                       w.parent->addChild(w.probe);
                                       w.probe->setPosition(16, 0);
                                   });
                               },
                               16},
                      MoveCase{"a_child_slides_with_its_parent",
                               [](World& w) {
                                   w.step([&] {
                                       w.parent->setPosition(8, 0);
                                       w.probe->setPosition(4, 0);
                                   });
                               },
                               3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DrawnBetweenSteps, HitTestsAndBodiesSeeTheStepsNotTheDrawing) {
    World w;
    w.step([&] { w.probe->setPosition(8, 0); });
    w.stage.setDrawFraction(0.25);
    EXPECT_EQ(w.probe->position().x, 8);
    EXPECT_EQ(w.probe->worldTransform().tx, 8);
}

// The drawn y of a layer scrolling down at a steady 10 points per step, one value per
// display frame, on a display of `hz` (frame times summed as a real clock's readings are).
std::vector<float> drawnScroll(double hz, int frames) {
    World w;
    w.step([&] { w.probe->runAction(moveBy(100, {0, -60000})); });
    FramePacer pacer(w.stage);
    std::vector<float> ys;
    double t = 0;
    for (int k = 0; k < frames; ++k) {
        pacer.frame(t);
        t += 1.0 / hz;
        ys.push_back(drawnAt(w.stage, *w.probe).y);
    }
    return ys;
}

// Largest difference between a frame's advance and the steady advance of 600 points/s.
float unevenness(const std::vector<float>& ys, double hz) {
    const auto perFrame = static_cast<float>(600.0 / hz);
    float worst = 0;
    for (std::size_t k = 2; k < ys.size(); ++k)
        worst = std::max(worst, std::fabs((ys[k - 1] - ys[k]) - perFrame));
    return worst;
}

TEST(DrawnBetweenSteps, ASteadyScrollAdvancesEvenlyAt144_60And50Hz) {
    // Ten seconds of frames; scroll positions reach -6000 points, where a float's spacing is
    // 0.0005: the bound is a few of those.
    constexpr float kBound = 0.005f;
    for (double hz : {144.0, 60.0, 50.0}) {
        SCOPED_TRACE(hz);
        const std::vector<float> ys = drawnScroll(hz, static_cast<int>(hz) * 10);
        EXPECT_LT(unevenness(ys, hz), kBound);
    }
}

TEST(DrawnBetweenSteps, WithoutInterpolationTheSameScrollJudders) {
    // What the bound above guards against: drawing only the steps at 144 Hz repeats frames
    // and then leaps a whole step.
    World w;
    w.step([&] { w.probe->runAction(moveBy(100, {0, -60000})); });
    FramePacer pacer(w.stage);
    std::vector<float> ys;
    for (int k = 0; k < 144; ++k) {
        pacer.frame(k / 144.0);
        w.stage.setDrawFraction(1);
        ys.push_back(drawnAt(w.stage, *w.probe).y);
    }
    EXPECT_GT(unevenness(ys, 144), 4.0f);
}

}  // namespace
}  // namespace eng
