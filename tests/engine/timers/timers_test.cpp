#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/stage.h"

namespace eng {
namespace {

struct Fixture : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    void SetUp() override { stage.runWithScene(scene); }
};

using TimersTest = Fixture;

TEST_F(TimersTest, IntervalsFireOnWholeFramesWithTheElapsedTime) {
    struct Case {
        float interval;
        int expectedCalls;
    };
    for (Case c : {Case{0.1f, 100}, Case{1.0f / 30, 300}, Case{0.5f, 20}}) {
        auto n = Node::create();
        scene->addChild(n);
        int calls = 0;
        double total = 0;
        n->schedule("t", c.interval, [&](float dt) {
            ++calls;
            total += dt;
            EXPECT_NEAR(dt, c.interval, 1e-4);
        });
        stage.advance(10.0);
        EXPECT_EQ(calls, c.expectedCalls) << "interval " << c.interval;
        EXPECT_NEAR(total, 10.0, 1e-3);
        n->removeFromParent();
    }
}

TEST_F(TimersTest, ALongFrameFiresOnceWithAllTheElapsedTime) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<float> seen;
    n->schedule("t", 0.1f, [&](float dt) { seen.push_back(dt); });
    stage.setFrameInterval(0.25);
    stage.stepFrame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);
}

TEST_F(TimersTest, PauseKeepsTheAccumulatedTime) {
    auto n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule("t", 0.1f, [&](float) { ++calls; });
    stage.advance(4.0 / 60);  // 4 of the 6 frames
    n->pause();
    stage.advance(1.0);
    EXPECT_EQ(calls, 0);
    n->resume();
    stage.advance(2.0 / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, UpdatesRunEveryFrameBeforeIntervals) {
    struct Counter final : Node {
        std::vector<char>* log;
        void update(float) override { log->push_back('u'); }
    };
    std::vector<char> log;
    auto c = make<Counter>();
    c->log = &log;
    scene->addChild(c);
    c->schedule("i", 0, [&](float) { log.push_back('i'); });
    c->scheduleUpdate();  // scheduled later, still runs first
    stage.stepFrame();
    EXPECT_EQ(log, (std::vector<char>{'u', 'i'}));
    c->unscheduleUpdate();
    stage.stepFrame();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TimersTest, ACallbackMayUnscheduleItselfAndOthers) {
    auto n = Node::create();
    scene->addChild(n);
    int a = 0, b = 0;
    n->schedule("a", 0, [&](float) {
        ++a;
        n->unschedule("a");
        n->unschedule("b");
    });
    n->schedule("b", 0, [&](float) { ++b; });
    stage.advance(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(TimersTest, NodesOutsideTheRunningSceneDoNotTick) {
    auto n = Node::create();
    int calls = 0;
    n->schedule("t", 0, [&](float) { ++calls; });
    stage.advance(0.1);
    EXPECT_EQ(calls, 0);
    scene->addChild(n);
    stage.advance(0.1);
    EXPECT_EQ(calls, 6);
    n->removeFromParent();  // cleanup drops the schedule
    EXPECT_FALSE(n->isScheduled("t"));
}

}  // namespace
}  // namespace eng
